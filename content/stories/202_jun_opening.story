# Jun's opening.
story 202

speaker Jun
  Korean: 준
speaker Coach
  Korean: 코치

conversation Start
> Rain on the rooftops keeps a steady four-four time.
  Korean: 지붕 위의 빗소리가 일정한 4분의 4박자를 지킨다.
Jun: I dodge, I jump, I never miss.
  Korean: 피하고, 뛰어오르고, 절대 놓치지 않아.
Coach: Prove it on the first song.
  Korean: 첫 곡에서 증명해 봐.
set confident = true
Jun: Confident? [b:confident].
  Korean: 자신 있냐고? [b:confident].
scene Tutorial
