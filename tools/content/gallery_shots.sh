#!/bin/sh
# Takes the screenshots of docs/gallery.md with `cadence shot` (run from the checkout, after a build):
#   sh tools/content/gallery_shots.sh [build/cadence]
# The stage and the result replay a perfect run of stage 0 recorded just before; the story is advanced by Return. Each shot gets a data
# folder of its own, so no stored setting from one leaks into the next. pngquant keeps the committed files small.
set -eu
cadence=${1:-build/cadence}
out=docs/gallery
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

"$cadence" --data-dir "$work/record" stage --stage 0 --bot perfect --record "$work/stage0.input" > /dev/null 2>&1

shot() {
  name=$1
  shift
  if ! "$cadence" --data-dir "$work/$name" shot "$@" --out "$out/$name.png" > "$work/$name.log" 2>&1; then
    echo "gallery: $name failed:"
    tail -3 "$work/$name.log"
    return 1
  fi
  pngquant --force --skip-if-larger --ext .png --speed 1 --quality 65-90 -- "$out/$name.png" || true
}

shot stage --scene Stage --input "$work/stage0.input" --frame 900 --size 1280x720
shot stage-1024x768 --scene Stage --input "$work/stage0.input" --frame 900 --size 1024x768
shot result --scene Stage --input "$work/stage0.input" --frame 5600 --size 1280x720
shot title --scene Title --frame 240 --size 1280x720
shot title-1024x768 --scene Title --frame 240 --size 1024x768
shot first-choice --scene FirstChoice --frame 120 --size 1280x720
shot hub --scene Hub --frame 120 --size 1280x720
shot mode-selection --scene 06_ModeSelect --frame 120 --size 1280x720
shot song-selection --scene SongSelect --frame 120 --size 1280x720
shot shop --scene Shop --frame 60 --size 1280x720
# Mina's opening, two lines in: the street, Mina on stage smiling, the coach speaking.
printf '300 tap Return\n420 tap Return\n' > "$work/story.input"
shot story --scene Story --input "$work/story.input" --frame 560 --size 1280x720
ls -l "$out"
