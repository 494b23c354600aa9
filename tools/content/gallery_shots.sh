#!/bin/sh
# Takes the screenshots of docs/gallery.md with `cadence shot` (run from the checkout, after a build):
#   sh tools/content/gallery_shots.sh [build/cadence]
# The stages and the results replay bot runs recorded just before; menus and stories are driven by scripted taps
# and clicks. Each shot gets a data folder of its own, so no stored setting from one leaks into the next; the shop
# is shot in a folder where the new player's road was played first, signed in, so it shows a real record.
# pngquant keeps the committed files small.
set -eu
cadence=${1:-build/cadence}
out=docs/gallery
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

record() {  # record <stage> <bot>: a run of that stage into $work/s<stage>-<bot>.input
  "$cadence" --data-dir "$work/rec-$1-$2" stage --stage "$1" --bot "$2" --record "$work/s$1-$2.input" > /dev/null 2>&1
}
script() {  # script <name> <lines…>: an input script
  name=$1
  shift
  printf '%s\n' "$@" > "$work/$name.input"
}
shot_in() {  # shot_in <data folder> <name> <shot options…>
  data=$1
  name=$2
  shift 2
  if ! "$cadence" --data-dir "$data" shot "$@" --out "$out/$name.png" > "$work/$name.log" 2>&1; then
    echo "gallery: $name failed:"
    tail -3 "$work/$name.log"
    return 1
  fi
  pngquant --force --skip-if-larger --ext .png --speed 1 --quality 65-90 -- "$out/$name.png" || true
}
shot() {  # shot <name> <shot options…>, in a fresh data folder
  name=$1
  shift
  shot_in "$work/$name" "$name" "$@"
}

# The stage: one song on each background, the result, the game-over card.
record 0 perfect
record 2 perfect
record 3 perfect
shot stage --scene Stage --stage 0 --input "$work/s0-perfect.input" --frame 1500 --size 1280x720
shot stage-1024x768 --scene Stage --stage 0 --input "$work/s0-perfect.input" --frame 1500 --size 1024x768
shot stage-pier --scene Stage --stage 2 --input "$work/s2-perfect.input" --frame 1900 --size 1280x720 --character 2 --skin 1
shot stage-city --scene Stage --stage 3 --input "$work/s3-perfect.input" --frame 2300 --size 1280x720 --character 1 --skin 3
shot result --scene Stage --stage 0 --input "$work/s0-perfect.input" --frame 6000 --size 1280x720
shot game-over --scene Stage --stage 1 --frame 700 --size 1280x720

# The front end.
shot logo --scene Logo --frame 60 --size 1280x720
shot title-consent --scene Title --frame 240 --size 1280x720
script agree '40 click-on Canvas/Consent/Agree'
shot title --scene Title --frame 240 --size 1280x720 --online --input "$work/agree.input"
shot title-1024x768 --scene Title --frame 240 --size 1024x768 --online --input "$work/agree.input"
shot first-choice --scene FirstChoice --frame 120 --size 1280x720
shot loading --scene SongSelect --frame 130 --size 1280x720 \
  --input "$(script loading '100 click-on Canvas/Song image/Content/Page0/Start' && echo "$work/loading.input")"
shot hub --scene Hub --frame 120 --size 1280x720
shot mode-selection --scene 06_ModeSelect --frame 200 --size 1280x720
shot song-selection --scene SongSelect --frame 120 --size 1280x720
shot options --scene Options --frame 120 --size 1280x720 --input "$work/agree.input"
shot options-language --scene Options --frame 120 --size 1280x720 \
  --input "$(script language '40 click-on Canvas/Consent/Agree' '60 click-on Canvas/TabBar/Tab2' \
    '80 click-on Canvas/LanguagePanel/Dropdown' && echo "$work/language.input")"

# The shop, for a player who has played the new player's road (Jun taken at the first choice).
"$cadence" --data-dir "$work/player" play --headless --input content/input/new_player.txt > /dev/null 2>&1
shot_in "$work/player" shop --online --character 1 --scene Shop --frame 60 --size 1280x720
shot_in "$work/player" inventory --online --character 1 --scene Shop --frame 60 --size 1280x720 \
  --input "$(script inventory '30 click-on ShopCanvas/Bar/InventoryTab' && echo "$work/inventory.input")"

# The story: Mina's opening two lines in; the story selection; a choice in episode 1.
shot story --scene Story --frame 560 --size 1280x720 \
  --input "$(script story '300 tap Return' '420 tap Return' && echo "$work/story.input")"
shot story-1024x768 --scene Story --frame 560 --size 1024x768 --input "$work/story.input"
shot story-select --scene StorySelect --frame 60 --size 1280x720
shot story-choice --scene StorySelect --frame 900 --size 1280x720 \
  --input "$(script choice '30 click-on Canvas/Entries/Story1' '400 tap Return' '520 tap Return' '640 tap Return' \
    '760 tap Return' && echo "$work/choice.input")"

# The tutorial and the tools.
shot tutorial --scene Tutorial --frame 150 --size 1280x720 --character 2
shot note-timing --scene NoteTiming --frame 108 --size 1280x720 \
  --input "$(script timing '105 tap Space' && echo "$work/timing.input")"
shot map-tool --scene MapTool --frame 90 --size 1280x720 \
  --input "$(script map '20 tap T' '25 tap Num0' '30 tap Num3' '35 tap Q' '40 tap Y' '45 tap Num6' '50 tap U' \
    && echo "$work/map.input")"
shot demo --scene Demo --frame 75 --size 1280x720
ls -l "$out"
