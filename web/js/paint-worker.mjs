// Runs as a worker of its own: draws the papyrus as a PNG — white, the
// background, the separators and the glyphs — on an OffscreenCanvas at any
// scale, and encodes it. A 4× papyrus is twelve million pixels: drawn and
// encoded here, neither holds the page up. The page sends everything as
// plain data, the background as its file, decoded here too and kept for the
// next drawing over the same one; this module imports nothing, so the page's
// bundle does not carry it.

/**
 * One path of a glyph drawing, with the paint the drawing gives it.
 * @typedef {object} Shape
 * @property {string} d
 * @property {string} fill          'none' for no fill
 * @property {CanvasFillRule} fillRule
 * @property {string} stroke        'none' for no outline
 * @property {number} strokeWidth
 * @property {CanvasLineCap} lineCap
 * @property {CanvasLineJoin} lineJoin
 */

/**
 * What to draw.
 * @typedef {object} Order
 * @property {number} width           the PNG's size in pixels
 * @property {number} height
 * @property {number} papyrusWidth    the papyrus's own size, which its places are given in
 * @property {number} papyrusHeight
 * @property {{key: number, file: Blob} | undefined} background   a picture's file, stretched over
 *     the whole picture; the same key, the same file
 * @property {{d: string, lineWidth: number}[]} rules      the separators' outlines, filled and stroked black
 * @property {Record<string, Shape[]>} glyphs
 * @property {{name: string, left: number, top: number}[]} cells
 * @property {number} cellSize        a glyph drawing's edge, which is a cell's
 */

/**
 * The latest background decoded, for the next drawing over it: a save and a
 * copy in a row decode it once.
 * @type {{key: number, bitmap: ImageBitmap} | undefined}
 */
let kept;

/**
 * @param {{key: number, file: Blob}} background
 * @returns {Promise<ImageBitmap>}
 */
async function decoded(background) {
    if (kept?.key !== background.key) {
        kept?.bitmap.close();
        kept = undefined;
        kept = { key: background.key, bitmap: await createImageBitmap(background.file) };
    }
    return kept.bitmap;
}

/**
 * @param {Order} order
 * @returns {Promise<Blob>}
 */
async function draw(order) {
    const canvas = new OffscreenCanvas(order.width, order.height);
    const context = canvas.getContext('2d');
    if (!context) throw new Error('no canvas');
    // Wherever the picture is hidden or transparent, the window's white shows.
    context.fillStyle = '#fff';
    context.fillRect(0, 0, order.width, order.height);
    if (order.background) {
        context.imageSmoothingQuality = 'high';
        context.drawImage(await decoded(order.background), 0, 0, order.width, order.height);
    }
    // The vectors in the papyrus's units, drawn at the target's size: sharp at any scale.
    context.scale(order.width / order.papyrusWidth, order.height / order.papyrusHeight);
    context.fillStyle = '#000';
    context.strokeStyle = '#000';
    for (const rule of order.rules) {
        const path = new Path2D(rule.d);
        context.fill(path);
        context.lineWidth = rule.lineWidth;
        context.stroke(path);
    }
    /** @type {Map<string, {shape: Shape, path: Path2D}[]>} */
    const glyphs = new Map(
        Object.entries(order.glyphs).map(([name, shapes]) => [
            name,
            shapes.map((shape) => ({ shape, path: new Path2D(shape.d) })),
        ]),
    );
    for (const cell of order.cells) {
        context.save();
        context.translate(cell.left, cell.top);
        // A drawing ends at its cell's edges, as the glyph pictures do: an
        // outline's round end reaching past them is cut.
        context.beginPath();
        context.rect(0, 0, order.cellSize, order.cellSize);
        context.clip();
        // In SVG's order: the fill, then the outline over it.
        for (const { shape, path } of glyphs.get(cell.name) ?? []) {
            if (shape.fill !== 'none') {
                context.fillStyle = shape.fill;
                context.fill(path, shape.fillRule);
            }
            if (shape.stroke !== 'none') {
                context.strokeStyle = shape.stroke;
                context.lineWidth = shape.strokeWidth;
                context.lineCap = shape.lineCap;
                context.lineJoin = shape.lineJoin;
                context.stroke(path);
            }
        }
        context.restore();
    }
    const png = await canvas.convertToBlob({ type: 'image/png' });
    // A canvas keeps its pixels until it is collected, which a worker with
    // so little script may put off for many drawings: they go now.
    canvas.width = 0;
    canvas.height = 0;
    return png;
}

/** The worker's own scope, which the page's types do not describe. */
const scope =
    /** @type {{onmessage: ((event: MessageEvent<{id: number, order: Order}>) => void) | null, postMessage: (message: {id: number, png?: Blob, error?: string}) => void}} */ (
        /** @type {unknown} */ (self)
    );

/** One drawing at a time, in the order asked: each may replace the background kept. */
let queue = Promise.resolve();

scope.onmessage = (/** @type {MessageEvent<{id: number, order: Order}>} */ event) => {
    const { id, order } = event.data;
    queue = queue.then(async () => {
        try {
            scope.postMessage({ id, png: await draw(order) });
        } catch (error) {
            scope.postMessage({ id, error: error instanceof Error ? error.message : String(error) });
        }
    });
};
