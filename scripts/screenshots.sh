#!/usr/bin/env bash
# Regenerates the screenshots in docs/screenshots/: the pre-start screen, driving, a ring visit and
# a delivery with the colour-blind shapes from the scenario scripts beside them, the win panel after the autopilot has played level 1, and
# the inspector. They are drawn off screen (no display needed) at 540 x 960; the same scripts and
# seeds give the same pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target busload
bin=build/release/src/app/busload
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER=dummy
for shot in prestart driving ring; do
  "$bin" --script "docs/screenshots/$shot.json" --screenshot "docs/screenshots/$shot.png"
done
# The mission panel that opens by itself while a reward waits, upright and on its side.
"$bin" --script docs/screenshots/missions.json --screenshot docs/screenshots/missions.png
"$bin" --script docs/screenshots/missions.json --size 960x540 --screenshot docs/screenshots/missions-landscape.png
# The last level of the fifth world, where buildings stand between the camera and the bus, and
# the play area in a landscape window and on a tall phone.
"$bin" --script docs/screenshots/lastlevel.json --screenshot docs/screenshots/lastlevel.png
"$bin" --script docs/screenshots/prestart.json --size 1280x720 --screenshot docs/screenshots/prestart-landscape.png
"$bin" --script docs/screenshots/lastlevel.json --size 1080x2340 --screenshot docs/screenshots/lastlevel-tall.png
# Driving with the HUD in the corners of a landscape window and under the top of a tall phone.
"$bin" --script docs/screenshots/driving.json --size 960x540 --screenshot docs/screenshots/driving-landscape.png
"$bin" --script docs/screenshots/driving.json --size 1080x2340 --screenshot docs/screenshots/driving-tall.png
"$bin" --autoplay --scene World1 --seed 3 --frames 1000 --screenshot docs/screenshots/win.png
# A delivery (a coin on its way to the "+$N" counter) with the colour-blind shapes switched on:
# the settings file lives beside the store, both in a folder of their own.
settings_dir="$(mktemp -d)"
echo '{"shapes": true}' > "$settings_dir/settings.json"
"$bin" --script docs/screenshots/delivery.json --save "$settings_dir/prefs.json" --screenshot docs/screenshots/delivery-shapes.png
rm -rf "$settings_dir"
# Hunted and hit: the red edges, the health bar beating below a third, the badge leading to the wash.
"$bin" --script docs/screenshots/hunted.json --screenshot docs/screenshots/hunted.png
"$bin" --script docs/screenshots/prestart.json --screenshot docs/screenshots/inspector.png --inspector --select LevelFlow
echo "docs/screenshots: prestart driving ring missions missions-landscape lastlevel prestart-landscape lastlevel-tall driving-landscape driving-tall win delivery-shapes hunted inspector"
