// The papyrus background `sfondo`: "Papiro ON", "Papiro OFF" and "Cambia
// Papiro". A picture replaces the old one only once the browser has decoded
// it; anything it cannot show leaves the old background and says why.

import { language, t } from './messages.mjs';

/**
 * Picture types a browser may refuse, known by their first bytes, with the
 * name the user knows them by.
 * @type {{name: string, test: (head: Uint8Array) => boolean}[]}
 */
const KnownTypes = [
    {
        name: 'TIFF',
        test: (b) =>
            (b[0] === 0x49 && b[1] === 0x49 && b[2] === 0x2a && b[3] === 0x00) ||
            (b[0] === 0x4d && b[1] === 0x4d && b[2] === 0x00 && b[3] === 0x2a),
    },
    {
        // Every enhanced metafile starts with its header record (type 1), whose
        // signature " EMF" sits at byte 40.
        name: 'EMF',
        test: (b) =>
            b[0] === 0x01 &&
            b[1] === 0 &&
            b[2] === 0 &&
            b[3] === 0 &&
            b[40] === 0x20 &&
            b[41] === 0x45 &&
            b[42] === 0x4d &&
            b[43] === 0x46,
    },
    {
        // A placeable metafile's key, or a plain one's header (in memory or on
        // disk, header size 9 words).
        name: 'WMF',
        test: (b) =>
            (b[0] === 0xd7 && b[1] === 0xcd && b[2] === 0xc6 && b[3] === 0x9a) ||
            ((b[0] === 0x01 || b[0] === 0x02) && b[1] === 0x00 && b[2] === 0x09 && b[3] === 0x00),
    },
];

/**
 * Whether the file's first bytes are an SVG document's: after a byte-order
 * mark and blanks, markup (a prolog, a doctype, comments) that opens an
 * `svg` element. The desktop reads no SVG, and a drawing can carry content
 * that would taint the canvas the papyrus is saved from.
 * @param {Uint8Array} head
 */
function isSvg(head) {
    const text = new TextDecoder('latin1')
        .decode(head)
        .replace(/^(\xef\xbb\xbf|\xfe\xff|\xff\xfe)/, '')
        .trimStart();
    return text.startsWith('<') && /<svg[\s>]/i.test(text);
}

/** Names of the same types by extension, for files too short to tell. */
const KnownExtensions = new Map([
    ['tif', 'TIFF'],
    ['tiff', 'TIFF'],
    ['emf', 'EMF'],
    ['wmf', 'WMF'],
    ['svg', 'SVG'],
    ['svgz', 'SVG'],
]);

/**
 * The type a file says it is, by its bytes first and its name second.
 * @param {Uint8Array} head  the file's first bytes
 * @param {string} fileName
 * @returns {string | undefined}
 */
export function knownTypeOf(head, fileName) {
    const byBytes = KnownTypes.find((type) => type.test(head));
    if (byBytes) return byBytes.name;
    if (isSvg(head)) return 'SVG';
    const extension = fileName.includes('.') ? (fileName.split('.').pop()?.toLowerCase() ?? '') : '';
    return KnownExtensions.get(extension);
}

/** How many first bytes tell a file's type: enough for an SVG's prolog and doctype. */
const HeadBytes = 1024;

/**
 * The desktop's limits. No picture comes from a file larger than the most
 * memory one decoded picture may take.
 */
export const MaxFileBytes = 128 * 1024 * 1024;
/** Pictures read as they are decoded: sides up to 65535 pixels, 2^28 pixels in all. */
const RowLimit = { side: 65535, pixels: 2 ** 28 };
/** Pictures decoded whole (GIF, icons): what fits the memory limit at 4 bytes a pixel. */
const WholeLimit = { side: MaxFileBytes, pixels: MaxFileBytes / 4 };

/**
 * The limit a picture type is held to. Types the desktop does not read
 * (JPEG, WebP, AVIF) get the larger one: the browser decodes them as PNG.
 * @param {Uint8Array} head
 */
function limitFor(head) {
    const gif = head[0] === 0x47 && head[1] === 0x49 && head[2] === 0x46;
    const icon = head[0] === 0 && head[1] === 0 && (head[2] === 1 || head[2] === 2) && head[3] === 0;
    return gif || icon ? WholeLimit : RowLimit;
}

/**
 * Whether a file holds all of its picture, by its structure: a browser shows
 * what it could decode of a cut file (a strip over white), which the desktop
 * refuses. PNG to its end chunk, JPEG to its end marker, GIF to the end of
 * its first frame, WebP to the length its header gives; other types as the
 * browser judges them.
 * @param {Uint8Array} bytes  the whole file
 */
export function isWhole(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const at = (/** @type {number} */ i) => (i < bytes.length ? bytes[i] : -1);
    const starts = (/** @type {number[]} */ signature) => signature.every((b, i) => bytes[i] === b);
    if (starts([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) return pngIsWhole(bytes, view);
    if (starts([0xff, 0xd8, 0xff])) return jpegIsWhole(bytes, view, at);
    if (starts([0x47, 0x49, 0x46, 0x38])) return gifIsWhole(bytes, at);
    const webp =
        starts([0x52, 0x49, 0x46, 0x46]) &&
        bytes[8] === 0x57 &&
        bytes[9] === 0x45 &&
        bytes[10] === 0x42 &&
        bytes[11] === 0x50;
    if (webp) return view.getUint32(4, true) + 8 <= bytes.length;
    return true;
}

/**
 * Every chunk inside the file, up to the end chunk.
 * @param {Uint8Array} bytes
 * @param {DataView} view
 */
function pngIsWhole(bytes, view) {
    let pos = 8;
    while (pos + 12 <= bytes.length) {
        const length = view.getUint32(pos);
        const type = String.fromCharCode(...bytes.subarray(pos + 4, pos + 8));
        pos += 12 + length;
        if (pos > bytes.length) return false;
        if (type === 'IEND') return true;
    }
    return false;
}

/**
 * Segments up to the first scan, then the scans' data to the end marker.
 * @param {Uint8Array} bytes
 * @param {DataView} view
 * @param {(i: number) => number} at
 */
function jpegIsWhole(bytes, view, at) {
    let pos = 2;
    let inScan = false;
    while (pos < bytes.length) {
        if (inScan) {
            // Entropy-coded data: a 0xff is followed by a stuffed zero, a
            // restart marker or fill bytes; anything else ends the scan.
            if (bytes[pos] !== 0xff) {
                ++pos;
                continue;
            }
            const next = at(pos + 1);
            if (next === 0x00 || (next >= 0xd0 && next <= 0xd7) || next === 0xff) {
                pos += next === 0xff ? 1 : 2;
                continue;
            }
            inScan = false;
            continue;
        }
        while (at(pos) === 0xff && at(pos + 1) === 0xff) ++pos; // fill bytes before a marker
        if (at(pos) !== 0xff || at(pos + 1) < 0) return false;
        const marker = bytes[pos + 1];
        if (marker === 0xd9) return true;
        if ((marker >= 0xd0 && marker <= 0xd7) || marker === 0x01) {
            pos += 2;
            continue;
        }
        if (pos + 4 > bytes.length) return false;
        const length = view.getUint16(pos + 2);
        pos += 2 + length;
        if (pos > bytes.length) return false;
        inScan = marker === 0xda;
    }
    return false;
}

/**
 * The first frame's data blocks to their end, as the desktop checks.
 * @param {Uint8Array} bytes
 * @param {(i: number) => number} at
 */
function gifIsWhole(bytes, at) {
    const screenFlags = at(10);
    if (screenFlags < 0) return false;
    let pos = 13;
    if (screenFlags & 0x80) pos += 3 * (1 << ((screenFlags & 7) + 1));
    // Data sub-blocks: a length byte, that many bytes, until a zero length.
    const skipBlocks = () => {
        for (;;) {
            const length = at(pos);
            if (length < 0) return false;
            ++pos;
            if (length === 0) return true;
            pos += length;
        }
    };
    for (;;) {
        const introducer = at(pos);
        ++pos;
        if (introducer === 0x21) {
            ++pos; // the extension's label
            if (!skipBlocks()) return false;
        } else if (introducer === 0x2c) {
            const imageFlags = at(pos + 8);
            if (imageFlags < 0) return false;
            pos += 9;
            if (imageFlags & 0x80) pos += 3 * (1 << ((imageFlags & 7) + 1));
            if (at(pos) < 0)
                // LZW code size
                return false;
            ++pos;
            return skipBlocks() && pos <= bytes.length;
        } else {
            return false; // the trailer before any frame, or the file's end
        }
    }
}

/** Picture types that SVG readers other than browsers show. */
const PortableTypes = new Set(['image/png', 'image/jpeg', 'image/gif']);

/**
 * @param {Blob} blob
 * @returns {Promise<string>}
 */
function readAsDataUrl(blob) {
    return new Promise((resolve, reject) => {
        const reader = new FileReader();
        reader.onload = () => resolve(String(reader.result));
        reader.onerror = () => reject(reader.error);
        reader.readAsDataURL(blob);
    });
}

/**
 * A number as the page's language writes it.
 * @param {number} value
 */
function number(value) {
    return value.toLocaleString(language === 'it' ? 'it-IT' : 'en-GB');
}

/**
 * Runs in a worker of its own: decodes a picture whole and reduces it to the
 * size asked for, then encodes the reduction as PNG for the page to show. The
 * page never waits on the decoding or the encoding of a large picture.
 */
function reduceInWorker() {
    self.onmessage = async (/** @type {MessageEvent} */ event) => {
        const { file, width, height } = event.data;
        try {
            const whole = await createImageBitmap(file);
            const canvas = new OffscreenCanvas(width, height);
            const context = /** @type {OffscreenCanvasRenderingContext2D} */ (canvas.getContext('2d'));
            context.imageSmoothingQuality = 'high';
            context.drawImage(whole, 0, 0, width, height);
            whole.close();
            self.postMessage({ png: await canvas.convertToBlob({ type: 'image/png' }) });
        } catch (error) {
            self.postMessage({ error: String(error) });
        }
    };
}

/**
 * A picture reduced to `width` × `height` in a worker.
 * @param {Blob} file
 * @param {number} width
 * @param {number} height
 * @returns {Promise<Blob>} the reduction as PNG
 */
function reduced(file, width, height) {
    const source = URL.createObjectURL(new Blob([`(${reduceInWorker.toString()})()`], { type: 'text/javascript' }));
    const worker = new Worker(source);
    URL.revokeObjectURL(source);
    return new Promise((resolve, reject) => {
        worker.onmessage = (event) => {
            worker.terminate();
            if (event.data.error) reject(new Error(event.data.error));
            else resolve(event.data.png);
        };
        worker.onerror = (event) => {
            worker.terminate();
            reject(new Error(event.message));
        };
        worker.postMessage({ file, width, height });
    });
}

/**
 * The image's natural size once the browser has read its header; a picture
 * is not decoded for it.
 * @param {string} url
 * @returns {Promise<{width: number, height: number}>}
 */
function naturalSize(url) {
    const probe = new Image();
    return new Promise((resolve, reject) => {
        probe.onload = () => resolve({ width: probe.naturalWidth, height: probe.naturalHeight });
        probe.onerror = () => reject(new Error('not a picture'));
        probe.src = url;
    });
}

/** The largest scale the papyrus is drawn at: "Salva immagine…" at 4×. */
export const LargestScale = 4;

export class Background {
    /**
     * @param {object} parts
     * @param {HTMLImageElement} parts.image   `sfondo`
     * @param {HTMLInputElement} parts.picker  the file chooser `ApriSfondo`
     * @param {(message: string) => void} parts.report   an error the user must read
     * @param {(message: string) => void} parts.notify   a passing notice
     * @param {{width: number, height: number}} [parts.size]  the papyrus's own size, which the picture is stretched over
     */
    constructor({ image, picker, report, notify, size }) {
        this.image = image;
        this.picker = picker;
        this.report = report;
        this.notify = notify;
        this.size = size ?? {
            width: Number(image.getAttribute('width')),
            height: Number(image.getAttribute('height')),
        };
        /** The stored texture, or the picture the user chose. */
        this.source = image.currentSrc || image.src;
        /** @type {Blob | undefined} the chosen picture's file, for saving */
        this.chosen = undefined;
        /**
         * The chosen picture reduced to the largest size the papyrus is drawn
         * at, as PNG, when it is larger: what the page shows, saves and copies.
         * @type {Blob | undefined}
         */
        this.reducedPng = undefined;
        /** @type {Blob | undefined} the stored texture's file, once asked for */
        this.storedFile = undefined;
        /** Counts the pictures asked for: only the latest one may replace the background. */
        this.requests = 0;
        picker.addEventListener('change', () => {
            const file = picker.files?.[0];
            picker.value = '';
            if (file) void this.load(file);
        });
    }

    get shown() {
        return !this.image.hidden;
    }

    show() {
        this.image.hidden = false;
    }

    hide() {
        this.image.hidden = true;
    }

    /** Whether the background is still the stored texture. */
    get isStored() {
        return this.chosen === undefined;
    }

    /** "Cambia Papiro": the browser's own file chooser. */
    choose() {
        this.picker.click();
    }

    /**
     * Why a picture file cannot be the background, or undefined when it can,
     * with its natural size and its data: URL.
     * @param {File} file
     * @returns {Promise<{refusal: string, width?: undefined, height?: undefined, url?: undefined} | {refusal: undefined, width: number, height: number, url: string}>}
     */
    async check(file) {
        const name = file.name;
        const broken = { refusal: t('picture.broken', name) };
        const head = new Uint8Array(await file.slice(0, HeadBytes).arrayBuffer());
        const type = knownTypeOf(head, name);
        if (type) return { refusal: t('picture.unsupported', type, name) };
        if (file.size > MaxFileBytes) {
            const megabytes = (/** @type {number} */ bytes) =>
                t('picture.megabytes', number(Math.ceil(bytes / 2 ** 20)));
            return { refusal: t('picture.tooLarge', name, megabytes(file.size), megabytes(MaxFileBytes)) };
        }
        if (!isWhole(new Uint8Array(await file.arrayBuffer()))) return broken;
        // Pictures go to the page as data: URLs: Chromium keeps every picture
        // an <img> showed from a blob: URL decoded, revoked or not, and a page
        // that changes its background often grows without end.
        const url = await readAsDataUrl(file);
        let width;
        let height;
        try {
            ({ width, height } = await naturalSize(url));
        } catch {
            return broken;
        }
        if (!width || !height) return broken;
        const limit = limitFor(head);
        const over =
            width > limit.side || height > limit.side
                ? t('picture.sideLimit', number(limit.side))
                : width * height > limit.pixels
                  ? t('picture.pixelLimit', number(limit.pixels))
                  : undefined;
        if (over)
            return { refusal: t('picture.tooLarge', name, t('picture.pixels', number(width), number(height)), over) };
        return { refusal: undefined, width, height, url };
    }

    /**
     * Shows a picture file as the background, or says why not. A picture
     * larger than the papyrus is ever drawn is reduced to that size first,
     * away from the page, so that showing, saving and copying it cost no
     * more than a picture of that size.
     * @param {File} file
     * @returns {Promise<boolean>} whether it is shown
     */
    async load(file) {
        const request = ++this.requests;
        /** @type {Blob | undefined} */
        let png;
        /** @type {string | undefined} */
        let shown;
        /** @type {string | undefined} */
        let refusal;
        try {
            const checked = await this.check(file);
            refusal = checked.refusal;
            if (checked.refusal === undefined) {
                shown = checked.url;
                const width = Math.min(checked.width, this.size.width * LargestScale);
                const height = Math.min(checked.height, this.size.height * LargestScale);
                if (width < checked.width || height < checked.height) {
                    png = await reduced(file, width, height);
                    shown = await readAsDataUrl(png);
                } else {
                    // Decoded whole once, so that a file broken past its
                    // header is refused here. Through an image, not into an
                    // ImageBitmap: Chromium kept the decoded pixels of every
                    // bitmap made, closed or not, until memory ran short
                    // (about 0.5 MB more for each picture chosen).
                    const probe = new Image();
                    probe.src = shown;
                    await probe.decode();
                }
            }
        } catch {
            refusal = t('picture.broken', file.name);
        }
        // Only the latest picture asked for may replace the background or speak.
        const latest = request === this.requests;
        if (refusal !== undefined || !latest || shown === undefined) {
            if (refusal !== undefined && latest) this.report(refusal);
            return false;
        }
        this.image.src = shown;
        this.source = shown;
        this.chosen = file;
        this.reducedPng = png;
        // As on the desktop, a hidden background stays hidden until "Papiro ON".
        if (!this.shown) this.notify(t('picture.hiddenHint'));
        return true;
    }

    /**
     * Paints the background stretched over `width` × `height` pixels of a
     * canvas: the chosen picture (or its reduction), or the stored texture.
     * @param {CanvasRenderingContext2D} context
     * @param {number} width
     * @param {number} height
     */
    async paint(context, width, height) {
        const file = this.reducedPng ?? this.chosen;
        if (file) {
            // Decoded for this drawing only, where no worker draws: drawing
            // the <img> would leave a decoded copy behind in Chromium for
            // every picture ever chosen.
            const bitmap = await createImageBitmap(file);
            context.imageSmoothingQuality = 'high';
            context.drawImage(bitmap, 0, 0, width, height);
            bitmap.close();
            return;
        }
        await this.image.decode();
        context.imageSmoothingQuality = 'high';
        context.drawImage(this.image, 0, 0, width, height);
    }

    /**
     * The background as a file for a drawing made elsewhere (a worker),
     * which decodes it there: the reduction of a picture larger than the
     * papyrus is drawn, the chosen picture, or the stored texture (the same
     * file each time, so that it is decoded once). Not a bitmap decoded in
     * the page: handing a bitmap to a worker, even a copy, holds the page up
     * for a second at 4320 × 2888 pixels.
     * @returns {Promise<Blob>}
     */
    async file() {
        this.storedFile ??= this.isStored ? await (await fetch(this.source)).blob() : undefined;
        return this.reducedPng ?? this.chosen ?? /** @type {Blob} */ (this.storedFile);
    }

    /**
     * The background's bytes as a data: URL, for a document that must hold
     * everything it shows.
     * @returns {Promise<string>}
     */
    async dataUrl() {
        const blob = this.chosen ?? (await (await fetch(this.source)).blob());
        return readAsDataUrl(blob);
    }

    /**
     * The same as a type every SVG reader knows (PNG, JPEG or GIF): other
     * types, such as the WebP texture, are redrawn as PNG; a picture reduced
     * for the page is its reduction.
     * @returns {Promise<string>}
     */
    async portableDataUrl() {
        const blob = this.chosen ?? (await (await fetch(this.source)).blob());
        if (PortableTypes.has(blob.type)) return readAsDataUrl(blob);
        if (this.reducedPng) return readAsDataUrl(this.reducedPng);
        await this.image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = this.image.naturalWidth;
        canvas.height = this.image.naturalHeight;
        canvas.getContext('2d')?.drawImage(this.image, 0, 0);
        const url = canvas.toDataURL('image/png');
        // The pixels go now, not whenever the collector comes by.
        canvas.width = 0;
        canvas.height = 0;
        return url;
    }
}
