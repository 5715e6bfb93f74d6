#!/usr/bin/env python3
"""Walks the records of an enhanced metafile and prints what a tree picture check needs, as JSON.

Usage: walk_emf.py PICTURE.emf
Checks the header record (type 1) and its " EMF" signature, then every record's type and size up to the
end-of-file record (type 14). Prints {"signature": bool, "records": n, "polylines": [point counts],
"beziers": [point counts], "texts": [strings], "ends": bool}.
"""
import json
import struct
import sys

EMR_HEADER, EMR_EOF = 1, 14
EMR_POLYBEZIER, EMR_POLYGON, EMR_POLYLINE = 2, 3, 4
EMR_POLYBEZIER16, EMR_POLYGON16, EMR_POLYLINE16 = 85, 86, 87
EMR_EXTTEXTOUTW = 84


def main():
    data = open(sys.argv[1], 'rb').read()
    out = {'signature': False, 'records': 0, 'polylines': [], 'polygons': [], 'beziers': [], 'texts': [],
           'ends': False}
    if len(data) >= 44:
        rtype, = struct.unpack_from('<I', data, 0)
        sig, = struct.unpack_from('<I', data, 40)
        out['signature'] = rtype == EMR_HEADER and sig == 0x464D4520
    pos = 0
    while pos + 8 <= len(data):
        rtype, size = struct.unpack_from('<II', data, pos)
        if size < 8 or pos + size > len(data):
            break
        out['records'] += 1
        body = data[pos:pos + size]
        if rtype in (EMR_POLYLINE, EMR_POLYGON, EMR_POLYBEZIER, EMR_POLYLINE16, EMR_POLYGON16, EMR_POLYBEZIER16):
            count, = struct.unpack_from('<I', body, 24)
            key = {EMR_POLYLINE: 'polylines', EMR_POLYLINE16: 'polylines', EMR_POLYGON: 'polygons',
                   EMR_POLYGON16: 'polygons'}.get(rtype, 'beziers')
            out[key].append(count)
        elif rtype == EMR_EXTTEXTOUTW:
            # EMREXTTEXTOUTW: rclBounds(16) iGraphicsMode exScale eyScale(12), then EMRTEXT at offset 36.
            chars, off_string = struct.unpack_from('<II', body, 36 + 8)
            out['texts'].append(body[off_string:off_string + 2 * chars].decode('utf-16-le'))
        if rtype == EMR_EOF:
            out['ends'] = True
            break
        pos += size
    print(json.dumps(out))
    return 0 if out['signature'] and out['ends'] else 1


if __name__ == '__main__':
    sys.exit(main())
