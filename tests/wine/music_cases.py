"""The music files people have, made from data/ at test time, and the measure
of what the program played. Each case is a folder with its own data/:
  exif6     fon.jpg carrying an EXIF orientation tag of 6 (turned), pixels as stored
  bigtag    the tune with a 300 KB comment header (cover art as music tools embed it)
  trailing  a 12-s tune followed by 70 KB of junk after its last page
  cutshort  a 12-s tune cut in the middle of a page at 60 %, no end-of-stream page
  chained   two links: 6 s of a 440 Hz tone mono 22.05 kHz, then 6 s of a 1 kHz
            tone stereo 44.1 kHz (another serial): each link by its pitch,
            which also shows the first one resampled
usage: music_cases.py make DATA_DIR OUT_DIR
       music_cases.py measure PLAYED.raw FROM_S TO_S
measure reads S16LE stereo 44.1 kHz, counts seconds from the first sound, and
prints the stretch's peak sample and the left channel's zero crossings per
second (a tone of f Hz makes 2f)."""
import array, os, random, struct, subprocess, sys, tempfile

BYTES_PER_SECOND = 44100 * 4


def Crc(data):
    c = 0
    for b in data:
        c ^= b << 24
        for _ in range(8):
            c = ((c << 1) ^ 0x04C11DB7) & 0xFFFFFFFF if c & 0x80000000 else (c << 1) & 0xFFFFFFFF
    return c


def Page(headerType, granule, serial, sequence, lacing, body):
    page = bytearray(b"OggS\0" + bytes([headerType]) + struct.pack("<Q", granule) + serial +
                     struct.pack("<II", sequence, 0) + bytes([len(lacing)]) + bytes(lacing) + body)
    page[22:26] = struct.pack("<I", Crc(page))
    return bytes(page)


def Pages(ogg):
    at = 0
    while at + 27 <= len(ogg) and ogg[at:at + 4] == b"OggS":
        n = ogg[at + 26]
        size = 27 + n + sum(ogg[at + 27:at + 27 + n])
        yield at, size
        at += size


def Packets(ogg, count):
    """The first count packets and the offset of the page after the last one."""
    packets, current = [], b""
    for at, size in Pages(ogg):
        n = ogg[at + 26]
        body = at + 27 + n
        for length in ogg[at + 27:at + 27 + n]:
            current += ogg[body:body + length]
            body += length
            if length < 255:
                packets.append(current)
                current = b""
        if len(packets) >= count:
            return packets[:count], at + size
    raise ValueError("too few packets")


def Renumbered(pagesBytes, firstSequence):
    out, sequence = b"", firstSequence
    for at, size in Pages(pagesBytes):
        page = bytearray(pagesBytes[at:at + size])
        page[18:22] = struct.pack("<I", sequence)
        page[22:26] = b"\0\0\0\0"
        page[22:26] = struct.pack("<I", Crc(page))
        out += bytes(page)
        sequence += 1
    return out


def WithBigComment(ogg, tagBytes):
    """The comment packet replaced by one with a tag of tagBytes, the comment
    and setup packets laid out on as many pages as they need."""
    (_, _, setup), audioAt = Packets(ogg, 3)
    firstPageSize = next(Pages(ogg))[1]
    tag = b"METADATA_BLOCK_PICTURE=".ljust(tagBytes, b"Q")
    comment = b"\x03vorbis" + struct.pack("<III", 0, 1, tagBytes) + tag + b"\x01"
    lacing = []
    for packet in (comment, setup):
        lacing += [255] * (len(packet) // 255) + [len(packet) % 255]
    body, out, sequence, first, bodyAt = comment + setup, ogg[:firstPageSize], 1, 0, 0
    while first < len(lacing):
        segments = lacing[first:first + 255]
        continued = 1 if first and lacing[first - 1] == 255 else 0
        ends = any(x < 255 for x in segments)
        out += Page(continued, 0 if ends else 0xFFFFFFFFFFFFFFFF, ogg[14:18], sequence, segments,
                    body[bodyAt:bodyAt + sum(segments)])
        bodyAt += sum(segments)
        first += len(segments)
        sequence += 1
    return out + Renumbered(ogg[audioAt:], sequence)


def WithExifOrientation(jpeg, orientation):
    tiff = b"MM" + struct.pack(">HI", 42, 8) + struct.pack(">H", 1) + \
        struct.pack(">HHIHH", 0x0112, 3, 1, orientation, 0) + struct.pack(">I", 0)
    payload = b"Exif\0\0" + tiff
    at = 2
    if jpeg[2:4] == b"\xff\xe0":
        at = 4 + struct.unpack(">H", jpeg[4:6])[0]
    return jpeg[:at] + b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload + jpeg[at:]


def Sox(*arguments):
    subprocess.run(["sox", *arguments], check=True)


def Make(src, out):
    read = lambda path: open(path, "rb").read()
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        MakeIn(src, out, tmp, read)


def MakeIn(src, out, tmp, read):
    tune = os.path.join(src, "Cristmas.ogg")
    Sox(tune, "-c", "2", "-r", "44100", os.path.join(tmp, "short.ogg"), "trim", "0", "12")
    Sox("-n", "-c", "1", "-r", "22050", os.path.join(tmp, "a.ogg"), "synth", "6", "sine", "440", "vol", "0.5")
    Sox("-n", "-c", "2", "-r", "44100", os.path.join(tmp, "b.ogg"), "synth", "6", "sine", "1000", "vol", "0.5")
    short, a, b = (read(os.path.join(tmp, name)) for name in ("short.ogg", "a.ogg", "b.ogg"))
    if a[14:18] == b[14:18]:
        b = bytes(x ^ 0x5A if 14 <= i < 18 else x for i, x in enumerate(b))
        b = Renumbered(b, 0)
    starts = [at for at, _ in Pages(short)]
    random.seed(7)
    cases = {
        "exif6": {"fon.jpg": WithExifOrientation(read(os.path.join(src, "fon.jpg")), 6)},
        "bigtag": {"Cristmas.ogg": WithBigComment(read(tune), 300 * 1024)},
        "trailing": {"Cristmas.ogg": short + bytes(random.getrandbits(8) for _ in range(70 * 1024))},
        "cutshort": {"Cristmas.ogg": short[:starts[len(starts) * 6 // 10] + 1000]},
        "chained": {"Cristmas.ogg": a + b},
    }
    for name, files in cases.items():
        folder = os.path.join(out, name, "data")
        os.makedirs(folder, exist_ok=True)
        for fileName in ("fon.jpg", "snow.jpg", "Cristmas.ogg"):
            data = files.get(fileName) or read(os.path.join(src, fileName))
            open(os.path.join(folder, fileName), "wb").write(data)


def Measure(raw, fromSeconds, toSeconds):
    samples = array.array("h")
    data = open(raw, "rb").read()
    samples.frombytes(data[:len(data) // 4 * 4])
    lead = next((i for i, x in enumerate(samples) if x), 0) // 2 * 2
    stretch = samples[lead + int(fromSeconds * 88200):lead + int(toSeconds * 88200)]
    if len(stretch) < 88200 * (toSeconds - fromSeconds) - 2:
        print("short 0 0")
        return
    left = stretch[0::2]
    crossings = sum(1 for x, y in zip(left, left[1:]) if (x < 0) != (y < 0))
    print("ok", max(abs(x) for x in stretch), round(crossings / (toSeconds - fromSeconds)))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        Make(sys.argv[2], sys.argv[3])
    else:
        Measure(sys.argv[2], float(sys.argv[3]), float(sys.argv[4]))
