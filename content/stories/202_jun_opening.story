# Jun's opening.
story 202

speaker Jun beep Low
  Korean: 준
speaker Coach beep Low
  Korean: 코치

conversation Start
background Rooftop
ambience Rain
foreground Rain fade-in transparent nowait
music Tension fade 1
> Rain on the rooftops keeps a steady four-four time.
  Korean: 지붕 위의 빗소리가 일정한 4분의 4박자를 지킨다.
enter Jun right fade 0.5
Jun: I dodge, I jump, I never miss.
  Korean: 피하고, 뛰어오르고, 절대 놓치지 않아.
darken Jun
Coach: Prove it on the first song.
  Korean: 첫 곡에서 증명해 봐.
lighten Jun
set confident = true
expression Jun Happy at once
Jun: Confident? [b:confident].
  Korean: 자신 있냐고? [b:confident].
foreground off
exit Jun fade 0.5
scene Tutorial
