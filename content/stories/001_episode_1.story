# Episode 1: the first night at the Backbeat cafe. It uses every kind of story step.
story 1

speaker Mina
  Korean: 미나
speaker Owner
  Korean: 사장님

conversation Start then Cafe
speed 0.02
autoplay on
> Friday night. The Backbeat cafe hums with a borrowed song.
  Korean: 금요일 밤. 백비트 카페가 빌려 온 노래로 웅성거린다.
set coins = 3
set met_owner = false
set order = "nothing"
Owner: Welcome in. First time here?
  Korean: 어서 와요. 여기 처음이에요?
Mina: First time. I heard the floor keeps the beat.
  Korean: 처음이에요. 이 바닥이 박자를 맞춘다고 들었어요.
toggle met_owner
roll tip 1..6
Owner: Then you owe me a dance. Or [f:coins] coins.
  Korean: 그럼 춤 한 곡 빚진 거예요. 아니면 동전 [f:coins]개.

conversation Cafe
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
Mina: Just the music for me.
  Korean: 저는 음악이면 충분해요.
jump Closing

conversation Cocoa
set order = "cocoa"
set coins -= 1
item add Key
Owner: Cocoa it is. Here, you dropped this key.
  Korean: 코코아 나왔어요. 아, 이 열쇠 떨어뜨렸어요.
jump Closing

conversation Coffee
set order = "coffee"
set coins -= 2
Owner: One iced coffee. Careful, it keeps its own tempo.
  Korean: 아이스 커피 한 잔. 조심해요, 자기만의 템포가 있거든요.
jump Closing

conversation Secret
Owner: There is no secret menu.
  Korean: 비밀 메뉴 같은 건 없어요.
jump Closing

conversation Closing
unless coins > 0 then jump Broke
if order == "cocoa" and coins > 1 then goto Closing/Tip
Mina: [s:order]? Good choice, I think.
  Korean: [s:order]? 좋은 선택인 것 같아.
label Tip
Owner: You have [f:coins] coins left and rolled a [f:tip].
  Korean: 동전이 [f:coins]개 남았고 주사위는 [f:tip]이 나왔네요.
wait 0.5
erase
clear
ui hide
wait 0.25
ui show
if order == "cocoa" then jump KeyEnding
> The lights go down. The floor keeps the beat without you.
  Korean: 불이 꺼진다. 바닥은 당신 없이도 박자를 지킨다.
scene Hub

conversation KeyEnding
item remove Key
Mina: I will bring the key back tomorrow.
  Korean: 열쇠는 내일 돌려드릴게요.
scene Hub

conversation Broke
Owner: Out of coins already? Dance it off next time.
  Korean: 벌써 동전이 없어요? 다음엔 춤으로 갚아요.
scene Hub
