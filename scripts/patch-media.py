#!/usr/bin/env python3
"""Edits of media files the ffmpeg command writes, for test fixtures it cannot write itself.

Each edit changes what a real-world writer does differently and nothing else; the result is written to
a new file. Usage: patch-media.py <edit> <input> <output> [arguments]

  entry-type OLD NEW [BOX NEWBOX]
                       MP4/QuickTime: renames the first sample description of type OLD (a codec FFmpeg
                       5.1 does not know keeps the data of the one it replaces), and the configuration
                       box BOX inside it to NEWBOX where given (MPEG-H's 'mhaC' for an 'esds').
  iso-pcm              MP4/QuickTime: the QuickTime PCM sound description ('fl32', 'fl64', 'in24', 'in32',
                       'twos', 'sowt') of the
                       first sound track becomes an ISO/IEC 23003-5 one ('fpcm' or 'ipcm', version 0,
                       with a 'pcmC' box giving the sample size and the byte order the 'enda' box gave),
                       and the file's brand becomes 'isom'. The movie box must follow the media data.
  uuid-before-moov     MP4: puts an XMP 'uuid' box before the movie box of a fragmented movie whose
                       fragments address their data from their own start (default_base_moof), and drops
                       the fragment random access box, whose offsets would be off.
  mvex-after-moov      MP4: moves the movie extends box of a fragmented movie out of the movie box, to
                       just after it: the header then says the movie is not fragmented, its fragments
                       follow all the same.
  empty-sample-sizes K MP4: the sample size box of the K-th track (from 1) lists no samples, while its
                       chunks and times stay: a track whose sample table is empty.
  empty-sample-table K MP4: the sample table of the K-th track (from 1) lists no samples at all: no times,
                       chunks, sizes or sync samples, as a recorder that described a track and wrote
                       nothing to it left it; its description stays.
  edit-length T        MP4: the first edit of every track lasts T movie time units (version 0 edit lists),
                       as a writer that wrote the movie box before its last fragments left it.
  edit-media-time K T  MP4: the first edit of the K-th track (from 1) starts at media time T (version 0
                       edit lists), its length kept: an edit that starts into the media and runs past its
                       end, as a writer that cut the start off and kept the movie's length left it.
  no-sync-before K N   MP4: the sync sample table of the K-th track (from 1) lists no sample before sample N
                       (from 1): the first samples are no sync frames, as in a stream cut before a key frame.
  aac-parametric-stereo
                       MP4: the AAC configuration of the first 'mp4a' description (mono AAC-LC at 24 kHz)
                       signals SBR and parametric stereo explicitly (object type 29, 48 kHz), as HE-AAC v2
                       writers do: configured as mono, decoded as stereo. Fragments that address their
                       data from their own start only (default_base_moof); the random access box goes.
  sound-channels N     MP4/QuickTime: the first sound description counts N channels (MPEG-H and IAMF
                       descriptions count 0: their configuration alone says).
  no-sample-descriptions K
                       MP4: the K-th track (from 1) loses its sample description box, as a writer that
                       left it out; its times and chunks stay.
  flac-bits N          FLAC: the stream information block and every frame's header name N bits a sample
                       (32: what FFmpeg 5.1 neither decodes nor finds the frames of, as in a file the
                       flac 1.4 command writes); the frames' checksums are made again, their subframes
                       stay as they are.
  stts-durations K D... MP4: the samples of the K-th track (from 1) last D... media time units in turn (one
                       time-to-sample entry each), as a writer that dated its frames by a drifting clock.
  tx3g-to-wvtt         MP4: the first 3GPP timed text track ('tx3g', as the ffmpeg command writes mov_text)
                       becomes a WebVTT one ('wvtt'): each sample's text a cue ('vttc' with its 'payl'),
                       an empty sample an empty cue ('vtte'), their data in a media data box appended
                       after the movie box, one chunk each.
  avi-audio-keys-off   AVI: clears the key-frame flag of every sound chunk in the 'idx1' index.
  ts-blank-payload PID MPEG transport stream: the elementary stream of the PID becomes zeros, its transport
                       and PES headers kept: a stream of the type its program names that holds no frame
                       FFmpeg can parse (as MPEG-H sound in a stream type FFmpeg reads as MPEG audio).
  no-field-box         MP4/QuickTime: the field box ('fiel') of every sample description becomes a free
                       box of the same size, as a writer that leaves the field order to the stream.
  mkv-default-duration NS
                       Matroska: every track's default duration element gives NS nanoseconds (33000000:
                       a 30 fps frame rounded to the millisecond clock, as some writers give it), or,
                       for 0, becomes a void element of the same size, as a writer that dates each
                       block and names no rate (a browser's recorder) leaves it.
  ts-no-dts            MPEG-TS: the video's PES headers give presentation times only, their decoding
                       times left out (stuffing takes their place), as writers that leave them out
                       of reordered pictures do.
  nanosecond-timestamps [RATE]
                       Matroska/WebM written with -cluster_time_limit 0 and -write_crc32 0 (one block a
                       cluster, each at the cluster's own time): the timestamp scale becomes 1 ns, as
                       other writers (libwebm among them) set it, with every time in it (the duration,
                       the clusters' and the cues' times, block durations and references) counted in
                       nanoseconds, and the positions the seek head and the cues give moved to match.
                       With RATE (frames a second, N or N/D), the clusters' and cues' times are those of
                       the nearest frame at that rate to the nanosecond (1/30 s is 33333333 ns), not
                       whole milliseconds.
  overwrite POS COUNT  Any file: overwrites COUNT bytes from byte POS with a fixed pattern.
"""

import struct
import sys

CONTAINERS = {b'moov', b'trak', b'mdia', b'minf', b'stbl', b'edts', b'dinf', b'mvex', b'moof', b'traf',
              b'udta', b'mfra'}
SOUND_ENTRIES = {b'fl32', b'fl64', b'in24', b'in32', b'twos', b'sowt', b'lpcm'}


class Box:
    """One box: its type, its own bytes before any children, and its children (None: a leaf)."""

    def __init__(self, kind, head=b'', children=None):
        self.kind, self.head, self.children = kind, head, children

    def bytes(self):
        body = self.head + b''.join(c.bytes() for c in self.children or [])
        return struct.pack('>I4s', 8 + len(body), self.kind) + body


def parse(data, parent=None):
    boxes, pos = [], 0
    while pos + 8 <= len(data):
        size, kind = struct.unpack('>I4s', data[pos:pos + 8])
        header = 8
        if size == 1:
            size, header = struct.unpack('>Q', data[pos + 8:pos + 16])[0], 16
        elif size == 0:
            size = len(data) - pos
        body = data[pos + header:pos + size]
        if size < header or pos + size > len(data):
            raise SystemExit('damaged box at %d' % pos)
        if kind in CONTAINERS:
            boxes.append(Box(kind, b'', parse(body, kind)))
        elif kind == b'stsd':  # version, flags and entry count, then the sample descriptions
            boxes.append(Box(kind, body[:8], parse(body[8:], kind)))
        else:
            boxes.append(Box(kind, body))
        pos += size
    return boxes


def walk(boxes):
    for b in boxes:
        yield b
        yield from walk(b.children or [])


def entries(top):
    for b in walk(top):
        if b.kind == b'stsd':
            yield from b.children


def entry_type(top, old, new, box=None, new_box=None):
    for e in entries(top):
        if e.kind == old:
            e.kind = new
            if box:
                at = e.head.find(box)
                if at < 4:
                    raise SystemExit('no %s box in the %s description' % (box.decode(), old.decode()))
                e.head = e.head[:at] + new_box + e.head[at + 4:]
            return
    raise SystemExit('no %s sample description' % old.decode())


def iso_pcm(top):
    for e in entries(top):
        if e.kind not in SOUND_ENTRIES:
            continue
        version = struct.unpack('>H', e.head[8:10])[0]
        fields = {0: 28, 1: 44, 2: 64}[version]
        children = parse(e.head[fields:], e.kind)
        wave = [c for c in children if c.kind == b'wave']
        enda = [c for c in parse(wave[0].head) if c.kind == b'enda'] if wave else []
        little = e.kind == b'sowt' or bool(enda and struct.unpack('>H', enda[0].head[:2])[0])
        bits = {b'fl32': 32, b'fl64': 64, b'in24': 24, b'in32': 32, b'twos': 16, b'sowt': 16}[e.kind]
        head = bytearray(e.head[:28])
        head[8:10] = b'\0\0'  # version 0: the ISO layout
        head[18:20] = struct.pack('>H', 16)  # sample size: ISO writers keep 16, the box says
        e.head = bytes(head)
        e.children = [Box(b'pcmC', struct.pack('>IBB', 0, 1 if little else 0, bits))]
        e.kind = b'fpcm' if e.kind in (b'fl32', b'fl64') else b'ipcm'
        break
    else:
        raise SystemExit('no QuickTime PCM sound description')
    # The brand names an ISO file; the box keeps its size, so that no chunk offset moves.
    brands = top[0].head
    top[0].head = b'isom' + brands[4:8] + (b'isom' * len(brands))[:len(brands) - 8]
    if [b.kind for b in top].index(b'moov') < [b.kind for b in top].index(b'mdat'):
        raise SystemExit('the movie box must follow the media data')


def uuid_before_moov(top):
    xmp_uuid = bytes.fromhex('be7acfcb97a942e89c71999491e3afac')
    xmp = b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"/></x:xmpmeta>'
    kinds = [b.kind for b in top]
    top.insert(kinds.index(b'moov'), Box(b'uuid', xmp_uuid + xmp))
    top[:] = [b for b in top if b.kind != b'mfra']


def mvex_after_moov(top):
    kinds = [b.kind for b in top]
    moov = top[kinds.index(b'moov')]
    mvex = [c for c in moov.children if c.kind == b'mvex']
    if not mvex:
        raise SystemExit('no movie extends box')
    moov.children = [c for c in moov.children if c.kind != b'mvex']
    top.insert(kinds.index(b'moov') + 1, mvex[0])


def empty_sample_sizes(top, track):
    traks = [b for b in walk(top) if b.kind == b'trak']
    stsz = [b for b in walk([traks[track - 1]]) if b.kind == b'stsz']
    if not stsz:
        raise SystemExit('no sample size box in track %d' % track)
    # Version and flags, a common size of 0, no entries; the box shrinks, which moves no chunk the
    # movie box follows.
    stsz[0].head = bytes(12)


def empty_sample_table(top, track):
    traks = [b for b in walk(top) if b.kind == b'trak']
    for b in walk([traks[track - 1]]):
        if b.kind in (b'stts', b'ctts', b'stss', b'stsc', b'stco', b'co64'):
            b.head = bytes(8)  # version, flags and no entries
        elif b.kind == b'stsz':
            b.head = bytes(12)  # also a common size of 0


def sound_channels(top, count):
    for e in entries(top):
        if e.kind in (b'mp4a', b'ac-3', b'ec-3', b'alac', b'Opus', b'fLaC', b'mhm1', b'mha1', b'iamf') or \
                e.kind in SOUND_ENTRIES:
            head = bytearray(e.head)
            head[16:18] = struct.pack('>H', count)  # after the reserved bytes, reference, version and vendor
            e.head = bytes(head)
            return
    raise SystemExit('no sound description')


def no_sample_descriptions(top, track):
    traks = [b for b in walk(top) if b.kind == b'trak']
    for b in walk([traks[track - 1]]):
        if b.kind == b'stbl':
            if not any(c.kind == b'stsd' for c in b.children):
                raise SystemExit('no sample description box in track %d' % track)
            b.children = [c for c in b.children if c.kind != b'stsd']
            return
    raise SystemExit('no sample table in track %d' % track)


def edit_length(top, length):
    edits = [b for b in walk(top) if b.kind == b'elst']
    if not edits:
        raise SystemExit('no edit list')
    for e in edits:
        if e.head[0] != 0 or len(e.head) < 20:
            raise SystemExit('not a version 0 edit list with an edit')
        e.head = e.head[:8] + struct.pack('>I', length) + e.head[12:]


def track_box(top, track, kind):
    traks = [b for b in walk(top) if b.kind == b'trak']
    found = [b for b in walk([traks[track - 1]]) if b.kind == kind]
    if not found:
        raise SystemExit('no %s box in track %d' % (kind.decode(), track))
    return found[0]


def edit_media_time(top, track, time):
    elst = track_box(top, track, b'elst')
    if elst.head[0] != 0 or len(elst.head) < 20:
        raise SystemExit('not a version 0 edit list with an edit')
    elst.head = elst.head[:12] + struct.pack('>i', time) + elst.head[16:]


def no_sync_before(top, track, first):
    stss = track_box(top, track, b'stss')
    count = struct.unpack('>I', stss.head[4:8])[0]
    samples = [s for s in struct.unpack('>%dI' % count, stss.head[8:8 + 4 * count]) if s >= first]
    # The box shrinks, which moves no chunk the movie box follows.
    stss.head = stss.head[:4] + struct.pack('>I%dI' % len(samples), len(samples), *samples)


def descriptor(tag, body):
    return bytes([tag, 0x80, 0x80, 0x80, len(body)]) + body


def read_descriptor(data, at):
    """The tag, body and end of the MPEG-4 descriptor at data[at]."""
    tag, length, pos = data[at], 0, at + 1
    while True:
        byte = data[pos]
        pos += 1
        length = (length << 7) | (byte & 0x7F)
        if not byte & 0x80:
            return tag, data[pos:pos + length], pos + length


def aac_parametric_stereo(top):
    # Object type 29 (PS), 24 kHz (index 6), 1 channel, extension at 48 kHz (index 3), core AAC-LC (2),
    # no frame length, core coder or extension flags; padded to whole bytes.
    bits = ''.join(format(v, '0%db' % n) for n, v in [(5, 29), (4, 6), (4, 1), (4, 3), (5, 2), (3, 0)])
    bits += '0' * (-len(bits) % 8)
    config = int(bits, 2).to_bytes(len(bits) // 8, 'big')
    for e in entries(top):
        if e.kind != b'mp4a':
            continue
        at = e.head.find(b'esds') - 4
        size = struct.unpack('>I', e.head[at:at + 4])[0]
        esds = e.head[at + 8:at + size]
        tag, es, _ = read_descriptor(esds, 4)
        dtag, dcd, dend = read_descriptor(es, 3)
        if tag != 3 or dtag != 4 or dcd[13] != 5:
            raise SystemExit('not an AAC elementary stream description')
        _, _, send = read_descriptor(dcd, 13)
        body = esds[:4] + descriptor(3, es[:3] + descriptor(4, dcd[:13] + descriptor(5, config) + dcd[send:]) + es[dend:])
        e.head = e.head[:at] + struct.pack('>I4s', 8 + len(body), b'esds') + body + e.head[at + size:]
        top[:] = [b for b in top if b.kind != b'mfra']
        return
    raise SystemExit('no mp4a sample description')


def stts_durations(top, track, durations):
    traks = [b for b in walk(top) if b.kind == b'trak']
    stts = [b for b in walk([traks[track - 1]]) if b.kind == b'stts']
    if not stts:
        raise SystemExit('no time-to-sample box in track %d' % track)
    head = stts[0].head
    entries = struct.unpack('>I', head[4:8])[0]
    samples = sum(struct.unpack('>II', head[8 + 8 * i:16 + 8 * i])[0] for i in range(entries))
    table = b''.join(struct.pack('>II', 1, durations[i % len(durations)]) for i in range(samples))
    # The box grows, which moves no chunk the movie box follows.
    stts[0].head = head[:4] + struct.pack('>I', samples) + table


def tx3g_to_wvtt(top, data):
    for trak in [b for b in walk(top) if b.kind == b'trak']:
        stsd = [b for b in walk([trak]) if b.kind == b'stsd']
        if not stsd or stsd[0].children[0].kind != b'tx3g':
            continue
        stbl = [b for b in walk([trak]) if b.kind == b'stbl'][0]
        table = {c.kind: c for c in stbl.children}
        stsz = table[b'stsz'].head
        common, count = struct.unpack('>II', stsz[4:12])
        sizes = [common] * count if common else list(struct.unpack('>%dI' % count, stsz[12:12 + 4 * count]))
        co64 = b'co64' in table
        chunk_box = table[b'co64' if co64 else b'stco'].head
        chunks = struct.unpack('>I', chunk_box[4:8])[0]
        offsets = struct.unpack('>%d%s' % (chunks, 'Q' if co64 else 'I'), chunk_box[8:])
        runs = table[b'stsc'].head
        run_count = struct.unpack('>I', runs[4:8])[0]
        run_list = [struct.unpack('>III', runs[8 + 12 * i:20 + 12 * i]) for i in range(run_count)]
        starts = []  # the byte position of every sample, chunk by chunk
        for c in range(chunks):
            per = [r[1] for r in run_list if r[0] <= c + 1][-1]
            at = offsets[c]
            for _ in range(per):
                if len(starts) < count:
                    starts.append(at)
                    at += sizes[len(starts) - 1]
        samples = []
        for at, size in zip(starts, sizes):
            length = struct.unpack('>H', data[at:at + 2])[0] if size >= 2 else 0
            text = bytes(data[at + 2:at + 2 + length])
            samples.append(Box(b'vttc', b'', [Box(b'payl', text)]).bytes() if text else Box(b'vtte').bytes())
        entry = stsd[0].children[0]
        entry.kind = b'wvtt'
        entry.head = entry.head[:8] + Box(b'vttC', b'WEBVTT').bytes()
        base = sum(len(b.bytes()) for b in top) + 8  # past the appended box's header
        new_offsets, at = [], base
        for s in samples:
            new_offsets.append(at)
            at += len(s)
        table[b'stsz'].head = struct.pack('>III', 0, 0, count) + b''.join(struct.pack('>I', len(s)) for s in samples)
        table[b'stsc'].head = struct.pack('>IIIII', 0, 1, 1, 1, 1)
        stbl.children = [c for c in stbl.children if c.kind not in (b'stco', b'co64')]
        stbl.children.append(Box(b'co64', struct.pack('>II', 0, count) + b''.join(struct.pack('>Q', o) for o in new_offsets)))
        # The offsets count the movie box as it now is: it must stay that size.
        base_check = sum(len(b.bytes()) for b in top) + 8
        if base_check != base:
            new_offsets = [o + base_check - base for o in new_offsets]
            stbl.children[-1] = Box(b'co64', struct.pack('>II', 0, count) + b''.join(struct.pack('>Q', o) for o in new_offsets))
        top.append(Box(b'mdat', b''.join(samples)))
        return
    raise SystemExit('no tx3g track')


def flac_crc8(data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = ((crc << 1) ^ 0x07) & 0xFF if crc & 0x80 else (crc << 1) & 0xFF
    return crc


def flac_crc16(data):
    crc = 0
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x8005) & 0xFFFF if crc & 0x8000 else (crc << 1) & 0xFFFF
    return crc


def flac_frame_header_size(data, at):
    # A frame header at AT whose checksum holds, else 0: the sync code, block size and rate codes, the
    # channel and sample size codes, the frame or sample number (UTF-8 coded), the sizes the codes
    # leave to the header, then the CRC-8.
    if at + 6 > len(data) or data[at] != 0xFF or data[at + 1] & 0xFE != 0xF8:
        return 0
    block, rate = data[at + 2] >> 4, data[at + 2] & 0x0F
    end = at + 4
    ones = 0
    while ones < 8 and data[end] & (0x80 >> ones):
        ones += 1
    end += max(ones, 1)
    end += {6: 1, 7: 2}.get(block, 0) + {12: 1, 13: 2, 14: 2}.get(rate, 0)
    if end >= len(data) or flac_crc8(data[at:end]) != data[end]:
        return 0
    return end + 1 - at


def flac_bits(data, bits):
    if data[:4] != b'fLaC' or data[4] & 0x7F != 0:
        raise SystemExit('no FLAC stream information block first')
    at = 8 + 10  # the block's body, past the block and frame sizes
    # 20 bits of rate, 3 of channels less one, 5 of bits less one, 36 of samples.
    fields = int.from_bytes(data[at:at + 8], 'big')
    fields = (fields & ~(0x1F << 36)) | ((bits - 1) << 36)
    data[at:at + 8] = fields.to_bytes(8, 'big')
    code = {8: 1, 12: 2, 16: 4, 20: 5, 24: 6, 32: 7}[bits]
    # The frames follow the last metadata block; each ends where the next header starts for which the
    # CRC-16 over the frame holds.
    at = 4
    while True:
        last = data[at] & 0x80
        at += 4 + int.from_bytes(data[at + 1:at + 4], 'big')
        if last:
            break
    headers = [i for i in range(at, len(data) - 6) if flac_frame_header_size(data, i)]
    frames = []
    i = 0
    while i < len(headers):
        start = headers[i]
        for j in range(i + 1, len(headers) + 1):
            end = headers[j] if j < len(headers) else len(data)
            if flac_crc16(data[start:end - 2]) == int.from_bytes(data[end - 2:end], 'big'):
                frames.append((start, end))
                i = j
                break
        else:
            raise SystemExit('a FLAC frame at %d has no end' % start)
    for start, end in frames:
        size = flac_frame_header_size(data, start)
        data[start + 3] = (data[start + 3] & 0xF1) | (code << 1)
        data[start + size - 1] = flac_crc8(data[start:start + size - 1])
        data[end - 2:end] = flac_crc16(data[start:end - 2]).to_bytes(2, 'big')


def avi_audio_keys_off(data):
    at = data.rfind(b'idx1')
    length = struct.unpack('<I', data[at + 4:at + 8])[0]
    for entry in range(at + 8, at + 8 + length, 16):
        if data[entry + 2:entry + 4] == b'wb':
            flags = struct.unpack('<I', data[entry + 4:entry + 8])[0]
            data[entry + 4:entry + 8] = struct.pack('<I', flags & ~0x10)


def ts_blank_payload(data, pid):
    # Every packet of the PID keeps its transport and PES headers; the elementary stream after them
    # becomes zeros, in which no decoder or parser finds a frame.
    for at in range(0, len(data) - 187, 188):
        if data[at] != 0x47 or ((data[at + 1] & 0x1F) << 8 | data[at + 2]) != pid:
            continue
        start = at + 4
        if data[at + 3] & 0x20:
            start += 1 + data[at + 4]
        if data[at + 1] & 0x40 and data[start:start + 3] == b'\x00\x00\x01':
            start += 9 + data[start + 8]
        for i in range(start, at + 188):
            data[i] = 0


def no_field_box(data):
    # A field box is ten bytes: its size, its type, the field count and order.
    at = data.find(b'\x00\x00\x00\x0afiel')
    if at < 0:
        raise SystemExit('no field box')
    while at >= 0:
        data[at + 4:at + 8] = b'free'
        at = data.find(b'\x00\x00\x00\x0afiel', at + 10)


def mkv_default_duration(data, nanoseconds):
    # The element's 3-byte ID, a 1-byte size and its value; a void element (ID 0xEC) with a 1-byte
    # size covers the same bytes. Only the track entries are searched: they come before the first
    # cluster.
    clusters = data.find(b'\x1f\x43\xb6\x75')
    at = data.find(b'\x23\xe3\x83', 0, clusters)
    if at < 0:
        raise SystemExit('no default duration in the track entries')
    while 0 <= at:
        if not data[at + 3] & 0x80:
            raise SystemExit('a default duration of more than one size byte at %d' % at)
        size = data[at + 3] & 0x7F
        if nanoseconds:
            data[at + 4:at + 4 + size] = nanoseconds.to_bytes(size, 'big')
        else:
            data[at:at + 4 + size] = bytes([0xEC, 0x80 | (size + 2)]) + bytes(size + 2)
        at = data.find(b'\x23\xe3\x83', at + 4 + size, clusters)


def ts_no_dts(data):
    changed = 0
    for at in range(0, len(data) - 187, 188):
        if data[at] != 0x47 or not data[at + 1] & 0x40:  # a packet that starts a PES packet
            continue
        payload = at + 4
        if data[at + 3] & 0x20:  # past the adaptation field
            payload += 1 + data[at + 4]
        pes = data[payload:payload + 19]
        if len(pes) < 19 or pes[:3] != b'\0\0\1' or not 0xE0 <= pes[3] <= 0xEF or pes[7] & 0xC0 != 0xC0:
            continue
        data[payload + 7] = (pes[7] & 0x3F) | 0x80  # the presentation time alone
        data[payload + 9] = (pes[9] & 0x0F) | 0x20
        data[payload + 14:payload + 19] = b'\xff' * 5
        changed += 1
    if not changed:
        raise SystemExit('no video PES header with a decoding time')


# Matroska: the elements that hold others, and the times counted in the timestamp scale.
EBML_MASTERS = {0x18538067, 0x114D9B74, 0x4DBB, 0x1549A966, 0x1F43B675, 0xA0, 0x1C53BB6B, 0xBB, 0xB7}
EBML_TIMES = {0xE7, 0x9B, 0xFB, 0xB3, 0xB2}
EBML_POSITIONS = {0x53AC, 0xF1}  # from the segment's data: written 8 bytes wide, filled in afterwards


class Element:
    """One EBML element: its id, where it started in the file, and its data (bytes) or its children."""

    def __init__(self, ident, pos, data=b'', children=None):
        self.ident, self.pos, self.data, self.children = ident, pos, data, children


def ebml_vint(data, at, keep_marker):
    length = 1
    while length <= 8 and not data[at] & (0x80 >> (length - 1)):
        length += 1
    if length > 8:
        raise SystemExit('damaged element at %d' % at)
    value = data[at] if keep_marker else data[at] & (0xFF >> length)
    for b in data[at + 1:at + length]:
        value = value << 8 | b
    return value, at + length, length


def ebml_parse(data, at=0, end=None):
    end = len(data) if end is None else end
    out = []
    while at < end:
        start = at
        ident, at, _ = ebml_vint(data, at, True)
        size, at, length = ebml_vint(data, at, False)
        if size == (1 << (7 * length)) - 1:
            size = end - at  # unknown size: to the end of what holds it
        element = Element(ident, start)
        if ident in EBML_MASTERS:
            element.children = ebml_parse(data, at, at + size)
            element.data_pos = at
        else:
            element.data = bytes(data[at:at + size])
        out.append(element)
        at += size
    return out


def ebml_bytes(e, offsets, at=0):
    """The element's bytes, each size 8 bytes wide; offsets maps each element to where it starts."""
    offsets[id(e)] = at
    ident = e.ident.to_bytes((e.ident.bit_length() + 7) // 8, 'big')
    body = e.data
    if e.children is not None:
        parts, inner = [], at + len(ident) + 8
        for c in e.children:
            parts.append(ebml_bytes(c, offsets, inner))
            inner += len(parts[-1])
        body = b''.join(parts)
    return ident + (len(body) | 1 << 56).to_bytes(8, 'big') + body


def ebml_walk(elements):
    for e in elements:
        yield e
        yield from ebml_walk(e.children or [])


def nanosecond_timestamps(data, rate=None):
    top = ebml_parse(bytes(data))
    segment = [e for e in top if e.ident == 0x18538067][0]
    scales = [e for e in ebml_walk(segment.children) if e.ident == 0x2AD7B1]
    if not scales:
        raise SystemExit('no timestamp scale')
    scale = int.from_bytes(scales[0].data, 'big')
    scales[0].data = b'\x01'
    # The seek head and the cues name elements by where they start, from the segment's data.
    at = {e.pos - segment.data_pos: e for e in ebml_walk(segment.children)}
    pointers = []
    for e in ebml_walk(segment.children):
        if e.ident in EBML_TIMES:
            signed = e.ident == 0xFB
            value = int.from_bytes(e.data, 'big', signed=signed) * scale
            if rate and e.ident in (0xE7, 0xB3):
                frame = round(value * rate / 1000000000)
                value = round(frame * 1000000000 / rate)
            e.data = value.to_bytes(8, 'big', signed=signed)
        elif e.ident == 0x4489:  # the duration, a float
            e.data = struct.pack('>d', struct.unpack('>f' if len(e.data) == 4 else '>d', e.data)[0] * scale)
        elif e.ident in (0xA3, 0xA1):  # a block's time from its cluster's stays 0 whatever the scale
            _, p, _ = ebml_vint(e.data, 0, False)
            if struct.unpack('>h', e.data[p:p + 2])[0] != 0:
                raise SystemExit('a block not at its cluster\'s time: write one block a cluster')
        elif e.ident in EBML_POSITIONS:
            target = at.get(int.from_bytes(e.data, 'big'))
            if target is None:
                raise SystemExit('a position that names no element')
            pointers.append((e, target))
            e.data = bytes(8)
        if e.children is not None:  # a cue's place inside its cluster would move: left out
            e.children = [c for c in e.children if c.ident != 0xF0]
    offsets = {}
    ebml_bytes(segment, offsets)
    data_start = len(segment.ident.to_bytes(4, 'big')) + 8
    for e, target in pointers:
        e.data = (offsets[id(target)] - data_start).to_bytes(8, 'big')
    return b''.join(ebml_bytes(e, {}) for e in top)


def main():
    edit, source, target, args = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    data = bytearray(open(source, 'rb').read())
    if edit in ('entry-type', 'iso-pcm', 'uuid-before-moov', 'mvex-after-moov', 'empty-sample-sizes',
                'empty-sample-table', 'edit-length', 'aac-parametric-stereo', 'sound-channels',
                'no-sample-descriptions', 'stts-durations', 'tx3g-to-wvtt', 'edit-media-time', 'no-sync-before'):
        top = parse(bytes(data))
        if edit == 'entry-type':
            entry_type(top, *[a.encode() for a in args[:4]])
        elif edit == 'iso-pcm':
            iso_pcm(top)
        elif edit == 'mvex-after-moov':
            mvex_after_moov(top)
        elif edit == 'aac-parametric-stereo':
            aac_parametric_stereo(top)
        elif edit == 'edit-length':
            edit_length(top, int(args[0]))
        elif edit == 'edit-media-time':
            edit_media_time(top, int(args[0]), int(args[1]))
        elif edit == 'no-sync-before':
            no_sync_before(top, int(args[0]), int(args[1]))
        elif edit == 'tx3g-to-wvtt':
            tx3g_to_wvtt(top, data)
        elif edit == 'stts-durations':
            stts_durations(top, int(args[0]), [int(a) for a in args[1:]])
        elif edit == 'sound-channels':
            sound_channels(top, int(args[0]))
        elif edit == 'no-sample-descriptions':
            no_sample_descriptions(top, int(args[0]))
        elif edit == 'empty-sample-sizes':
            empty_sample_sizes(top, int(args[0]))
        elif edit == 'empty-sample-table':
            empty_sample_table(top, int(args[0]))
        else:
            uuid_before_moov(top)
        data = b''.join(b.bytes() for b in top)
    elif edit == 'flac-bits':
        flac_bits(data, int(args[0]))
    elif edit == 'avi-audio-keys-off':
        avi_audio_keys_off(data)
    elif edit == 'ts-blank-payload':
        ts_blank_payload(data, int(args[0], 0))
    elif edit == 'no-field-box':
        no_field_box(data)
    elif edit == 'mkv-default-duration':
        mkv_default_duration(data, int(args[0]))
    elif edit == 'ts-no-dts':
        ts_no_dts(data)
    elif edit == 'nanosecond-timestamps':
        from fractions import Fraction
        data = nanosecond_timestamps(data, Fraction(args[0]) if args else None)
    elif edit == 'overwrite':
        pos, count = int(args[0]), int(args[1])
        for i in range(pos, pos + count):
            data[i] = (i * 37 + 11) & 0xFF
    else:
        raise SystemExit(__doc__)
    open(target, 'wb').write(data)


if __name__ == '__main__':
    main()
