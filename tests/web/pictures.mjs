// Picture files made for the tests and benchmarks, byte by byte: huge ones
// that compress to a few kilobytes, and GIFs, which browsers do not encode.

import { crc32, deflateSync } from 'node:zlib';

/**
 * A PNG chunk with its length and check sum.
 * @param {string} type
 * @param {Buffer} data
 */
function chunk(type, data) {
    const bytes = Buffer.alloc(12 + data.length);
    bytes.writeUInt32BE(data.length, 0);
    bytes.write(type, 4, 'latin1');
    data.copy(bytes, 8);
    bytes.writeUInt32BE(crc32(bytes.subarray(4, 8 + data.length)), 8 + data.length);
    return bytes;
}

/** The colour of bilevelPng's pictures inside their frame. */
export const Blue = [0, 128, 255];

/**
 * A PNG of any size, blue with a black frame one pixel wide, at one bit a
 * pixel: 16384 × 16384 pixels take some 55 KB.
 * @param {number} width
 * @param {number} height
 */
export function bilevelPng(width, height) {
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width, 0);
    header.writeUInt32BE(height, 4);
    header[8] = 1; // bits a pixel
    header[9] = 3; // a palette
    const stride = Math.ceil(width / 8) + 1;
    const rows = Buffer.alloc(stride * height, 0xff);
    /** @param {number} y @param {number} x */
    const black = (y, x) => {
        rows[y * stride + 1 + (x >> 3)] &= ~(0x80 >> (x & 7));
    };
    for (let y = 0; y < height; ++y) {
        rows[y * stride] = 0; // no filter
        black(y, 0);
        black(y, width - 1);
    }
    for (let x = 0; x < width; ++x) {
        black(0, x);
        black(height - 1, x);
    }
    return Buffer.concat([
        Buffer.from('\x89PNG\r\n\x1a\n', 'latin1'),
        chunk('IHDR', header),
        chunk('PLTE', Buffer.from([0, 0, 0, ...Blue])),
        chunk('IDAT', deflateSync(rows, { level: 9 })),
        chunk('IEND', Buffer.alloc(0)),
    ]);
}

/**
 * A GIF of two colours, red above and blue below, its pixels stored one
 * 8-bit code each (a clear code every 100 keeps the code width at 8).
 * @param {number} width
 * @param {number} height
 * @param {{screenWidth?: number, screenHeight?: number}} [screen]  a logical screen larger than the frame
 */
export function twoColourGif(width, height, screen = {}) {
    const codes = [];
    for (let i = 0; i < width * height; ++i) {
        if (i % 100 === 0)
            codes.push(0x80); // clear
        codes.push(i < (width * height) / 2 ? 0 : 1);
    }
    codes.push(0x81); // end of information
    const blocks = [];
    for (let at = 0; at < codes.length; at += 255) {
        const part = codes.slice(at, at + 255);
        blocks.push(part.length, ...part);
    }
    const head = Buffer.alloc(13);
    head.write('GIF89a', 0, 'latin1');
    head.writeUInt16LE(screen.screenWidth ?? width, 6);
    head.writeUInt16LE(screen.screenHeight ?? height, 8);
    head[10] = 0x80; // a global table of 2 colours
    const descriptor = Buffer.alloc(10);
    descriptor[0] = 0x2c;
    descriptor.writeUInt16LE(width, 5);
    descriptor.writeUInt16LE(height, 7);
    return Buffer.concat([
        head,
        Buffer.from([0xc0, 0, 0, 0, 0, 0xc0]),
        descriptor,
        Buffer.from([7, ...blocks, 0, 0x3b]),
    ]);
}
