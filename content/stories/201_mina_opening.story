# Mina's opening: the first story after choosing her.
story 201

speaker Mina beep High
  Korean: 미나
speaker Coach beep Low
  Korean: 코치

conversation Start then Street
background Street fade-in
music Cafe
ambience Crowd
> The city wakes to a bass line only you can hear.
  Korean: 오직 당신만 들을 수 있는 베이스 라인에 도시가 깨어난다.
enter Mina left
Mina: Morning! Did you hear that beat?
  Korean: 좋은 아침! 저 비트 들었어?
expression Mina Happy
Coach: Every step on the beat, Mina. Every single one.
  Korean: 모든 걸음을 박자에 맞춰, 미나. 한 걸음도 빠짐없이.
animate Mina Hop
set rhythm = 1
Mina: Then let's run.
  Korean: 그럼 달려 보자.

conversation Street
set rhythm += 1
sound Steps
move Mina inwards wait
Coach: Your rhythm is [f:rhythm] now. Keep it up.
  Korean: 지금 리듬은 [f:rhythm]이야. 계속 유지해.
expression Mina Surprised 0.3
flip Mina
Mina: <b>Always.</b>
  Korean: <b>언제나.</b>
exit Mina slide
scene Tutorial
