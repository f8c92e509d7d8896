// The papyrus background `sfondo`: "Papiro ON", "Papiro OFF" and "Cambia
// Papiro". A picture replaces the old one only once the browser has decoded
// it; anything it cannot show leaves the old background and says why.

import { t } from './messages.mjs';

/**
 * Picture types a browser may refuse, known by their first bytes, with the
 * name the user knows them by.
 * @type {{name: string, test: (head: Uint8Array) => boolean}[]}
 */
const KnownTypes = [
    {
        name: 'TIFF',
        test: (b) =>
            (b[0] === 0x49 && b[1] === 0x49 && b[2] === 0x2a && b[3] === 0x00)
            || (b[0] === 0x4d && b[1] === 0x4d && b[2] === 0x00 && b[3] === 0x2a),
    },
    {
        // Every enhanced metafile starts with its header record (type 1), whose
        // signature " EMF" sits at byte 40.
        name: 'EMF',
        test: (b) =>
            b[0] === 0x01 && b[1] === 0 && b[2] === 0 && b[3] === 0
            && b[40] === 0x20 && b[41] === 0x45 && b[42] === 0x4d && b[43] === 0x46,
    },
    {
        // A placeable metafile's key, or a plain one's header (in memory or on
        // disk, header size 9 words).
        name: 'WMF',
        test: (b) =>
            (b[0] === 0xd7 && b[1] === 0xcd && b[2] === 0xc6 && b[3] === 0x9a)
            || ((b[0] === 0x01 || b[0] === 0x02) && b[1] === 0x00 && b[2] === 0x09 && b[3] === 0x00),
    },
];

/** Names of the same types by extension, for files too short to tell. */
const KnownExtensions = new Map([
    ['tif', 'TIFF'],
    ['tiff', 'TIFF'],
    ['emf', 'EMF'],
    ['wmf', 'WMF'],
]);

/**
 * The type a file says it is, by its bytes first and its name second.
 * @param {Uint8Array} head  the file's first bytes
 * @param {string} fileName
 * @returns {string | undefined}
 */
export function knownTypeOf(head, fileName) {
    const byBytes = KnownTypes.find((type) => type.test(head));
    if (byBytes)
        return byBytes.name;
    const extension = fileName.includes('.') ? fileName.split('.').pop()?.toLowerCase() ?? '' : '';
    return KnownExtensions.get(extension);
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

export class Background {
    /**
     * @param {object} parts
     * @param {HTMLImageElement} parts.image   `sfondo`
     * @param {HTMLInputElement} parts.picker  the file chooser `ApriSfondo`
     * @param {(message: string) => void} parts.report   an error the user must read
     * @param {(message: string) => void} parts.notify   a passing notice
     */
    constructor({ image, picker, report, notify }) {
        this.image = image;
        this.picker = picker;
        this.report = report;
        this.notify = notify;
        /** The stored texture, or the picture the user chose. */
        this.source = image.currentSrc || image.src;
        /** @type {Blob | undefined} the chosen picture's file, for saving */
        this.chosen = undefined;
        /** @type {string | undefined} */
        this.objectUrl = undefined;
        picker.addEventListener('change', () => {
            const file = picker.files?.[0];
            picker.value = '';
            if (file)
                void this.load(file);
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
     * Shows a picture file as the background, or says why not.
     * @param {File} file
     * @returns {Promise<boolean>} whether it is shown
     */
    async load(file) {
        const url = URL.createObjectURL(file);
        const probe = new Image();
        probe.src = url;
        try {
            await probe.decode();
            if (!probe.naturalWidth || !probe.naturalHeight)
                throw new Error('empty picture');
        } catch {
            URL.revokeObjectURL(url);
            const head = new Uint8Array(await file.slice(0, 64).arrayBuffer());
            const type = knownTypeOf(head, file.name);
            this.report(type ? t('picture.unsupported', type, file.name) : t('picture.broken', file.name));
            return false;
        }
        this.image.src = url;
        if (this.objectUrl)
            URL.revokeObjectURL(this.objectUrl);
        this.objectUrl = url;
        this.source = url;
        this.chosen = file;
        // As on the desktop, a hidden background stays hidden until "Papiro ON".
        if (!this.shown)
            this.notify(t('picture.hiddenHint'));
        return true;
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
     * types, such as the WebP texture, are redrawn as PNG.
     * @returns {Promise<string>}
     */
    async portableDataUrl() {
        const blob = this.chosen ?? (await (await fetch(this.source)).blob());
        if (PortableTypes.has(blob.type))
            return readAsDataUrl(blob);
        const bitmap = await createImageBitmap(blob);
        const canvas = document.createElement('canvas');
        canvas.width = bitmap.width;
        canvas.height = bitmap.height;
        canvas.getContext('2d')?.drawImage(bitmap, 0, 0);
        bitmap.close();
        return canvas.toDataURL('image/png');
    }
}
