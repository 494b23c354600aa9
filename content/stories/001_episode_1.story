# Episode 1: the first night at the Backbeat cafe. It uses every kind of story step.
story 1

speaker Mina beep High
  Korean: 미나
speaker Owner beep Low
  Korean: 사장님

conversation Start then Cafe
speed 0.02
autoplay on
background Cafe fade
music Cafe
ambience Crowd
> Friday night. The Backbeat cafe hums with a borrowed song.
  Korean: 금요일 밤. 백비트 카페가 빌려 온 노래로 웅성거린다.
set coins = 3
set met_owner = false
set order = "nothing"
sound Door
enter Owner right fade 0.5
Owner: Welcome in. First time here?
  Korean: 어서 와요. 여기 처음이에요?
enter Mina left none
Mina: First time. I heard the floor keeps the beat.
  Korean: 처음이에요. 이 바닥이 박자를 맞춘다고 들었어요.
toggle met_owner
expression Owner Happy
roll tip 1..6
Owner: Then you owe me a dance. Or [f:coins] coins.
  Korean: 그럼 춤 한 곡 빚진 거예요. 아니면 동전 [f:coins]개.

conversation Cafe
mix Muffled 1
choice Order: What will you order?
  French: Que commandez-vous ?
  Spanish: ¿Qué vas a pedir?
  * Hot cocoa -> Cocoa remember
    French: Chocolat chaud
    Spanish: Chocolate caliente
  * Iced coffee -> Coffee if coins > 2 else disable "Not enough coins" remember
    French: Café glacé
    Spanish: Café helado
  * The secret menu -> Secret if met_owner is false else hide
    French: Le menu secret
    Spanish: El menú secreto
  * Nothing, thanks -> continue
    French: Rien, merci
    Spanish: Nada, gracias
expression Mina Happy
Mina: Just the music for me.
  Korean: 저는 음악이면 충분해요.
jump Closing

conversation Cocoa
mix Normal 0.5
set order = "cocoa"
set coins -= 1
item add Key
image Key at 0.1 -0.05
sound Chime
Owner: Cocoa it is. Here, you dropped this key.
  Korean: 코코아 나왔어요. 아, 이 열쇠 떨어뜨렸어요.
jump Closing

conversation Coffee
mix Normal 0.5
set order = "coffee"
set coins -= 2
expression Mina Surprised
Owner: One iced coffee. Careful, it keeps its own tempo.
  Korean: 아이스 커피 한 잔. 조심해요, 자기만의 템포가 있거든요.
jump Closing

conversation Secret
mix Normal 0.5
flip Owner
Owner: There is no secret menu.
  Korean: 비밀 메뉴 같은 건 없어요.
flip Owner
jump Closing

conversation Closing
mix Normal 0.5
change music Night 2
background CafeNight fade transparent
front Owner
unless coins > 0 then jump Broke
if order == "cocoa" and coins > 1 then goto Closing/Tip
Mina: [s:order]? Good choice, I think.
  Korean: [s:order]? 좋은 선택인 것 같아.
label Tip
darken all
Owner: You have [f:coins] coins left and rolled a [f:tip].
  Korean: 동전이 [f:coins]개 남았고 주사위는 [f:tip]이 나왔네요.
wait 0.5
erase
clear
ui hide
wait 0.25
ui show
lighten all
if order == "cocoa" then jump KeyEnding
exit all fade
foreground Vignette fade-in transparent
> The lights go down. The floor keeps the beat without you.
  Korean: 불이 꺼진다. 바닥은 당신 없이도 박자를 지킨다.
scene Hub

conversation KeyEnding
back Owner
move Owner outwards
expression Mina Normal at once
item remove Key
image remove Key fade
Mina: I will bring the key back tomorrow.
  Korean: 열쇠는 내일 돌려드릴게요.
exit Mina fade 0.5
exit Owner
scene Hub async

conversation Broke
expression Owner Angry
background off
Owner: Out of coins already? Dance it off next time.
  Korean: 벌써 동전이 없어요? 다음엔 춤으로 갚아요.
exit all
scene Hub
