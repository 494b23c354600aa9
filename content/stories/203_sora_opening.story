# Sora's opening.
story 203

speaker Sora beep Mid
  Korean: 소라
speaker Coach beep Low
  Korean: 코치

conversation Start
background Studio
music Night
> A quiet practice room. One metronome, ticking.
  Korean: 조용한 연습실. 메트로놈 하나가 똑딱인다.
enter Sora center fade 0.5
Sora: Slow songs are the hardest. You cannot hide a bad step.
  Korean: 느린 곡이 제일 어려워. 틀린 걸음을 숨길 수가 없거든.
expression Sora Sad
side Sora left
Coach: Then do not take one.
  Korean: 그럼 틀리지 마.
set name = "Sora"
expression Sora Normal
animate Sora Shake
Sora: [s:name] is ready.
  Korean: [s:name], 준비 완료.
background Studio fade-out
exit all slide
scene Tutorial
