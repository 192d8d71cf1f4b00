#!/usr/bin/env bash
# Photographs a delete in the Standalone of a preset that lives on a second
# file system, into build/review/trash/ (needs root to mount):
#   1. a tmpfs mounted at the preset folder: the question, the browser after the
#      delete, and that file system's Trash folder (its listing drawn as a picture);
#   2. an ext4 image whose top folder is immutable, so no Trash can be made there:
#      the box that asks before a permanent delete, and the browser after "No".
# The window opens centred on the 1280 x 800 screen; the clicks below are the
# name button, a row, Delete and the confirmation's tick.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TARNWELL_BUILD_DIR:-"$root/build"}
out="$build_dir/review/trash"
standalone="$build_dir/R46Tarnwell_artefacts/Release/Standalone/R46 Tarnwell"
work=$(mktemp -d)
home="$work/home"
presets="$home/share/Brindlewick/R46 Tarnwell/Presets"
display=":$((90 + RANDOM % 100))"
xvfb_pid=""

cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    chattr -i "$presets" 2>/dev/null || true
    umount "$presets" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$out" "$presets" "$home/config"
Xvfb "$display" -screen 0 1280x800x24 >/dev/null 2>&1 & xvfb_pid=$!
sleep 2

shot() { DISPLAY="$display" import -window root "$1"; }
crop() { convert "$1" -crop 970x475+158+166 +repage "$2"; }
click() { DISPLAY="$display" xdotool mousemove "$1" "$2" click 1; sleep 1.5; }

# Starts the Standalone (which writes Default), then adds presets beside it;
# the folder is there first, as the tree reads the folders once.
start() {
    mkdir -p "$presets/Leads"
    HOME="$home" XDG_DATA_HOME="$home/share" XDG_CONFIG_HOME="$home/config" DISPLAY="$display" "$standalone" >/dev/null 2>&1 &
    app=$!
    sleep 8
    cp "$presets/Default.R46Preset" "$presets/Vocal Glue.R46Preset"
    cp "$presets/Default.R46Preset" "$presets/Leads/Bright Lead.R46Preset"
}

# 1. The Trash of the second file system.
mount -t tmpfs -o size=16m tarnwell-review "$presets"
start
click 641 237; click 700 269; click 761 415
shot "$out/delete-question-on-second-disk.png"
click 679 350
shot "$work/after.png"; crop "$work/after.png" "$out/after-delete-on-second-disk.png"
listing=$(cd "$presets" && {
    echo "\$ find .Trash-$(id -u) (in the preset folder, a tmpfs mount point)"
    find ".Trash-$(id -u)" -printf "%M %u %6s  %p\n"
    echo
    for record in ".Trash-$(id -u)"/info/*.trashinfo; do echo "\$ cat \"$record\""; cat "$record"; done
    echo
    echo "\$ ls -A"
    ls -A
})
convert -background white -fill black -font DejaVu-Sans-Mono -pointsize 14 label:"${listing//%/%%}" "$out/second-disk-trash-folder.png"
kill "$app"; wait "$app" 2>/dev/null || true
umount "$presets"

# 2. No Trash can be made: the box asks first.
truncate -s 16M "$work/disk.img"
mkfs.ext4 -q -F "$work/disk.img"
mount -o loop "$work/disk.img" "$presets"
start
chattr +i "$presets"
click 641 237; click 465 285; click 700 254; click 761 415; click 679 350
shot "$out/no-trash-question.png"
click 682 472
shot "$work/kept.png"; crop "$work/kept.png" "$out/no-trash-after-no.png"
[ -f "$presets/Leads/Bright Lead.R46Preset" ] && echo "\"No\" kept the preset"
kill "$app"; wait "$app" 2>/dev/null || true

ls "$out"
