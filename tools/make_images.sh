#!/usr/bin/env bash
# Draws res/img/icon.png (window icon, a metronome) and res/img/loader4.png (the waiting
# picture, a ring of dots). Needs ImageMagick (developer machines only; the images are committed).
set -euo pipefail
cd "$(dirname "$0")/.."
out=res/img
mkdir -p "$out"

# 256 x 256: dark rounded tile, amber metronome body, white pendulum with its weight.
convert -size 256x256 xc:none \
  -fill '#1d2633' -draw 'roundrectangle 8,8 247,247 44,44' \
  -fill '#f0a830' -draw 'polygon 96,40 160,40 204,216 52,216' \
  -fill '#1d2633' -draw 'polygon 110,58 146,58 176,176 80,176' \
  -fill '#f0a830' -draw 'rectangle 44,208 212,226' \
  -stroke '#ffffff' -strokewidth 10 -draw 'line 128,186 168,70' \
  -stroke none -fill '#ffffff' -draw 'circle 157,102 157,118' \
  -fill '#f0a830' -draw 'circle 128,186 128,196' \
  -strip "PNG32:$out/icon.png"  # 8 bits a sample: decoded without image-format plugins (window_icon)

# 128 x 128: eight dots on a ring, fading from full to faint, on a transparent ground.
args=()
for i in 0 1 2 3 4 5 6 7; do
  read -r x y r a < <(awk -v i="$i" 'BEGIN { t = 3.14159265 * (0.5 - i / 4); \
    printf "%.1f %.1f %.1f %.2f\n", 64 + 44 * cos(t), 64 - 44 * sin(t), 11 - i * 0.8, 1 - i * 0.11 }')
  args+=(-fill "rgba(255,255,255,$a)" -draw "circle $x,$y $(awk -v x="$x" -v r="$r" 'BEGIN{print x + r}'),$y")
done
convert -size 128x128 xc:none "${args[@]}" -strip "$out/loader4.png"
echo "wrote $out/icon.png $out/loader4.png"
