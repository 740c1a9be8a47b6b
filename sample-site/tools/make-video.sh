#!/usr/bin/env bash
# Makes one of the sample site's test recordings: a moving test pattern with the quality and a
# running clock written on it, and a quiet sine tone, so that a viewer can tell which stream is
# playing and where a seek landed.
#
#   make-video.sh <height: 480|720|1080> <out.mp4> [seconds]
set -euo pipefail

height=${1:?usage: make-video.sh <height> <out.mp4> [seconds]}
out=${2:?usage: make-video.sh <height> <out.mp4> [seconds]}
seconds=${3:-180}

case "$height" in
  480) width=854 bitrate=300k ;;
  720) width=1280 bitrate=600k ;;
  1080) width=1920 bitrate=900k ;;
  *) echo "make-video.sh: unknown height $height" >&2; exit 2 ;;
esac

font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
if [ ! -f "$font" ]; then
  echo "make-video.sh: the DejaVu font is missing ($font); install fonts-dejavu-core" >&2
  exit 1
fi

# H.264 is what every player takes; fall back to what this ffmpeg can write.
encoders=$(ffmpeg -hide_banner -encoders 2>/dev/null)
if grep -q ' libx264 ' <<<"$encoders"; then
  video=(-c:v libx264 -preset ultrafast -profile:v high)
elif grep -q ' libopenh264 ' <<<"$encoders"; then
  video=(-c:v libopenh264)
else
  video=(-c:v mpeg4)
fi

size=$((height / 10))
text="fontfile=$font:fontcolor=white:box=1:boxcolor=black@0.6:boxborderw=$((size / 4)):fontsize=$size"
mkdir -p "$(dirname "$out")"
tmp="$out.part.mp4"
trap 'rm -f "$tmp"' EXIT

ffmpeg -hide_banner -loglevel error -nostdin -y \
  -f lavfi -i "testsrc2=size=${width}x${height}:rate=15:duration=$seconds" \
  -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=$seconds" \
  -filter_complex "[0:v]drawtext=$text:text='${height}p':x=$size/2:y=$size/2,drawtext=$text:text='%{pts\\:hms}':x=(w-tw)/2:y=h-th-$size/2[v];[1:a]volume=0.2[a]" \
  -map '[v]' -map '[a]' \
  "${video[@]}" -b:v "$bitrate" -maxrate "$bitrate" -bufsize "$bitrate" -pix_fmt yuv420p -g 30 \
  -c:a aac -b:a 64k -movflags +faststart "$tmp"
mv -f "$tmp" "$out"
