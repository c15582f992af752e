#!/usr/bin/env bash
# Writes the fuzzers' seed images into seeds/<target>/: one tiny file for each layout a decoder
# has its own code for. Run again only when a decoder learns a new layout; the seeds are kept in
# the repository so that every fuzzing run starts from the same files.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out="$here/seeds"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$out"
mkdir -p "$out"/{png,jpeg,gif,webp,tiff,bmp,ico,exif}

# A small picture with colour, an edge and some transparency; its opaque and grey variants.
convert -size 8x6 gradient:red-blue -fill '#00ff0080' -draw 'rectangle 2,1 5,4' \
  -alpha set -channel A -fx 'i<2?0:u.a' +channel "$work/rgba.png"
convert "$work/rgba.png" -background white -alpha remove -alpha off "$work/rgb.png"
convert "$work/rgb.png" -colorspace Gray "$work/grey.png"

# An Exif block with orientation 6 in each byte order, for the Exif reader and the JPEG seeds.
python3 - "$work" <<'PY'
import struct, sys
work = sys.argv[1]
for name, order in (("le", "<"), ("be", ">")):
    mark = b"II" if order == "<" else b"MM"
    entries = [(0x010F, 2, 4, b"Acm\0"), (0x0112, 3, 1, struct.pack(order + "HH", 6, 0))]
    body = mark + struct.pack(order + "HI", 42, 8) + struct.pack(order + "H", len(entries))
    for tag, kind, count, value in entries:
        body += struct.pack(order + "HHI", tag, kind, count) + value
    body += struct.pack(order + "I", 0)
    open(f"{work}/exif-{name}.bin", "wb").write(body)
    open(f"{work}/app1-{name}.bin", "wb").write(b"Exif\0\0" + body)
PY
cp "$work/exif-le.bin" "$out/exif/tiff-le"
cp "$work/exif-be.bin" "$out/exif/tiff-be"
cp "$work/app1-le.bin" "$out/exif/app1-le"

png() { convert "$1" "${@:3}" "$out/png/$2.png"; }
png "$work/rgb.png" rgb8
png "$work/rgba.png" rgba8
png "$work/grey.png" grey8 -define png:color-type=0
png "$work/rgba.png" grey-alpha8 -colorspace Gray -define png:color-type=4
png "$work/rgb.png" rgb16 -depth 16
convert "$work/rgba.png" PNG8:"$out/png/palette-trns.png"
png "$work/grey.png" grey1 -threshold 50% -depth 1 -define png:color-type=0
png "$work/rgb.png" interlaced -interlace PNG

jpeg() { cjpeg "${@:3}" "$1" > "$out/jpeg/$2.jpg"; }
convert "$work/rgb.png" "$work/rgb.ppm"
convert "$work/grey.png" "$work/grey.pgm"
jpeg "$work/rgb.ppm" baseline-420 -sample 2x2
jpeg "$work/rgb.ppm" baseline-444 -sample 1x1
jpeg "$work/grey.pgm" grey
jpeg "$work/rgb.ppm" progressive -progressive
jpeg "$work/rgb.ppm" arithmetic -arithmetic
jpeg "$work/rgb.ppm" restarts -restart 1
convert "$work/rgb.png" -colorspace CMYK "$out/jpeg/cmyk.jpg"
# The baseline file with an Exif segment right after SOI.
python3 - "$out/jpeg/baseline-444.jpg" "$work/app1-be.bin" "$out/jpeg/exif.jpg" <<'PY'
import struct, sys
jpeg, app1 = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
open(sys.argv[3], "wb").write(jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(app1) + 2) + app1 + jpeg[2:])
PY

convert "$work/rgb.png" -colors 4 "$out/gif/plain.gif"
convert "$work/rgba.png" -colors 8 "$out/gif/transparent.gif"
convert "$work/rgb.png" -colors 4 -interlace GIF "$out/gif/interlaced.gif"
convert -delay 10 "$work/rgb.png" \( "$work/rgb.png" -crop 3x2+1+1 \) -colors 8 "$out/gif/animation.gif"

vips copy "$work/rgb.png" "$out/webp/lossy.webp[Q=50]"
vips copy "$work/rgba.png" "$out/webp/lossy-alpha.webp[Q=50]"
vips copy "$work/rgba.png" "$out/webp/lossless.webp[lossless]"
vips copy "$out/gif/animation.gif[n=-1]" "$out/webp/animation.webp[lossless]"

tiff() { vips copy "$1" "$out/tiff/$2.tif[$3]"; }
tiff "$work/rgb.png" strips "compression=none"
tiff "$work/rgba.png" lzw "compression=lzw"
tiff "$work/rgb.png" deflate-predictor "compression=deflate,predictor=horizontal"
tiff "$work/grey.png" packbits "compression=packbits"
tiff "$work/rgb.png" tiles "compression=none,tile,tile-width=16,tile-height=16"
tiff "$work/rgb.png" jpeg "compression=jpeg,Q=50"
convert "$work/rgb.png" -depth 16 -compress none "$out/tiff/rgb16.tif"
vips linear "$work/rgb.png" "$work/float.v" 0.00392157 0
vips copy "$work/float.v" "$out/tiff/float.tif[compression=none]"
convert "$work/grey.png" -threshold 50% -compress Group4 "$out/tiff/fax.tif"
convert "$work/rgb.png" -colors 4 -type Palette -compress none "$out/tiff/palette.tif"
convert "$work/rgb.png" -alpha off -colorspace CMYK -depth 8 -compress none "$out/tiff/cmyk.tif"
convert "$work/rgba.png" -interlace Plane -compress none "$out/tiff/planes.tif"

# Bitmaps and icons written directly, so that each stored layout is exactly the one named.
python3 - "$out" "$out/png/rgba8.png" <<'PY'
import struct, sys
out, png_seed = sys.argv[1], sys.argv[2]
W, H = 8, 6

def colour(x, y):
    return (x * 32 % 256, y * 40 % 256, (x + y) * 16 % 256, 255 if x > 1 else 128)

def palette_index(x, y, bits):
    return (x + 2 * y) % (1 << bits)

def rows(bits, pack):
    data = b""
    for y in range(H):
        row = pack(y)
        row += b"\0" * (-len(row) % 4)
        data += row
    return data

def packed(bits):
    def pack(y):
        value, count, row = 0, 0, b""
        for x in range(W):
            value = value << bits | palette_index(x, y, bits)
            count += bits
            if count == 8:
                row += bytes([value]); value, count = 0, 0
        if count:
            row += bytes([value << (8 - count)])
        return row
    return pack

def palette(bits):
    return b"".join(bytes([i * 50 % 256, i * 90 % 256, i * 20 % 256, 0]) for i in range(1 << bits))

def info_header(bits, compression, image_size, colours=0, height=H):
    return struct.pack("<IiiHHIIiiII", 40, W, height, 1, bits, compression, image_size, 2835, 2835,
                       colours, 0)

def bmp(name, header, table, data):
    offset = 14 + len(header) + len(table)
    body = header + table + data
    open(f"{out}/bmp/{name}.bmp", "wb").write(b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, offset) + body)

for bits in (1, 4, 8):
    data = rows(bits, packed(bits))
    bmp(f"bits{bits}", info_header(bits, 0, len(data)), palette(bits), data)
data = rows(24, lambda y: b"".join(bytes(colour(x, y)[2::-1]) for x in range(W)))
bmp("bits24", info_header(24, 0, len(data)), b"", data)
data = rows(16, lambda y: b"".join(struct.pack("<H", (colour(x, y)[0] >> 3) << 11 | (colour(x, y)[1] >> 2) << 5 | colour(x, y)[2] >> 3) for x in range(W)))
bmp("bitfields16", info_header(16, 3, len(data)), struct.pack("<III", 0xF800, 0x07E0, 0x001F), data)
data = rows(32, lambda y: b"".join(bytes([c[2], c[1], c[0], c[3]]) for c in (colour(x, y) for x in range(W))))
bmp("alpha-bitfields32", info_header(32, 6, len(data)), struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF, 0xFF000000), data)
top_down = struct.pack("<IiiHHIIiiII", 40, W, -H, 1, 24, 0, 0, 0, 0, 0, 0)
bmp("top-down", top_down, b"", rows(24, lambda y: bytes(range(y, y + 3 * W))))
os2 = struct.pack("<IHHHH", 12, W, H, 1, 8)
bmp("os2", os2, b"".join(bytes([i, 255 - i, i // 2]) for i in range(256)), rows(8, packed(8)))
# Run-length data: runs, a literal stretch, a delta, end of line and end of bitmap.
rle8 = bytes([3, 1, 0, 3, 2, 3, 4, 0, 2, 5, 0, 0, 0, 8, 9, 0, 2, 1, 1, 2, 7, 0, 0, 0, 1])
bmp("rle8", info_header(8, 1, len(rle8), 16), palette(4), rle8)
rle4 = bytes([4, 0x12, 0, 4, 0x34, 0x56, 0, 0, 6, 0x77, 0, 2, 1, 2, 0, 1])
bmp("rle4", info_header(4, 2, len(rle4)), palette(4), rle4)

# Icons: a 32-bit bitmap with its AND mask, a 4-bit one, and a PNG entry.
def icon(name, entries):
    directory, blobs, offset = b"", b"", 6 + 16 * len(entries)
    for size, bits, blob in entries:
        directory += struct.pack("<BBBBHHII", size, size, 0, 0, 1, bits, len(blob), offset + len(blobs))
        blobs += blob
    open(f"{out}/ico/{name}.ico", "wb").write(struct.pack("<HHH", 0, 1, len(entries)) + directory + blobs)

def icon_bitmap(bits, colour_table, data):
    mask = b"".join(bytes([0b00110000, 0, 0, 0]) for _ in range(H))
    return info_header(bits, 0, 0, height=2 * H) + colour_table + data + mask

W = H = 8
icon("bitmap32", [(8, 32, icon_bitmap(32, b"", rows(32, lambda y: b"".join(bytes([c[2], c[1], c[0], c[3]]) for c in (colour(x, y) for x in range(W))))))])
icon("bitmap4", [(8, 4, icon_bitmap(4, palette(4), rows(4, packed(4))))])
icon("png", [(6, 32, open(png_seed, "rb").read())])
PY

ls -l "$out"/*
