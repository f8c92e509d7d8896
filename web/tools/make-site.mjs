// node web/tools/make-site.mjs WASM_DIR SITE_DIR
// Assembles the static site: the page's files from web/, the core built by
// emscripten, the artwork under resources/ (textures, icon) and the glyph
// sprite made here from the vector drawings, then the service worker with the
// list of every file it keeps for offline use.

import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { basename, dirname, join, relative } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { commandMarkup } from '../js/menu.mjs';
import { chooseLanguage, localizeStatic, messages } from '../js/messages.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const web = join(root, 'web');
const resources = join(root, 'resources');
const [wasmDir, site] = process.argv.slice(2);
if (!wasmDir || !site) {
    console.error('usage: node web/tools/make-site.mjs WASM_DIR SITE_DIR');
    process.exit(2);
}

/**
 * Every drawing as a <symbol id="g-NAME">, its own ids prefixed so that two
 * drawings never share one.
 * @param {string} folder
 */
export function glyphSprite(folder) {
    const symbols = readdirSync(folder)
        .filter((file) => file.endsWith('.svg'))
        .sort()
        .map((file) => {
            const name = basename(file, '.svg');
            const svg = readFileSync(join(folder, file), 'utf8');
            const match = /<svg\b([^>]*)>([\s\S]*)<\/svg>/.exec(svg);
            if (!match) throw new Error(`${file}: no <svg> element`);
            const [, attributes, body] = match;
            const viewBox = /viewBox="([^"]*)"/.exec(attributes)?.[1] ?? '0 0 40 40';
            const prefix = `g-${name}-`;
            const content = body
                .replace(/\bid="([^"]+)"/g, `id="${prefix}$1"`)
                .replace(/url\(#([^)]+)\)/g, `url(#${prefix}$1)`)
                .replace(/href="#([^"]+)"/g, `href="#${prefix}$1"`)
                .replace(/^\s+|\s+$/g, '')
                .replace(/>\s+</g, '><');
            return `<symbol id="g-${name}" viewBox="${viewBox}">${content}</symbol>`;
        });
    return `<svg xmlns="http://www.w3.org/2000/svg">${symbols.join('')}</svg>\n`;
}

/** @param {string} folder @returns {string[]} */
function filesUnder(folder) {
    return readdirSync(folder).flatMap((entry) => {
        const path = join(folder, entry);
        return statSync(path).isDirectory() ? filesUnder(path) : [path];
    });
}

/** @param {string} from @param {string} to */
function copy(from, to) {
    mkdirSync(dirname(to), { recursive: true });
    copyFileSync(from, to);
}

rmSync(site, { recursive: true, force: true });
mkdirSync(site, { recursive: true });

// The page: everything under web/ but the build's own sources and the type
// declarations.
for (const file of filesUnder(web)) {
    const path = relative(web, file);
    if (/^(bindings|tools)\//.test(path) || ['CMakeLists.txt', 'sw.js', 'jsconfig.json'].includes(path)) continue;
    if (path.endsWith('.d.mts') || path.endsWith('.md')) continue;
    copy(file, join(site, path));
}
for (const file of ['nerumbo-wasm.mjs', 'nerumbo-wasm.wasm']) copy(join(wasmDir, file), join(site, 'js', file));

/**
 * The separators as the core places them, as SVG markup: written into the
 * page, the papyrus shows its rules before any script has run.
 */
async function rulesMarkup() {
    const { default: createCore } = await import(pathToFileURL(join(wasmDir, 'nerumbo-wasm.mjs')).href);
    // Handed the bytes, the loader needs no fetch (which node's breaks).
    const m = await createCore({ wasmBinary: readFileSync(join(wasmDir, 'nerumbo-wasm.wasm')) });
    const out = m._malloc(48);
    const rects = Array.from({ length: m._nerumbo_separator_count() }, (_, k) => {
        m._nerumbo_separator_outline(k, out);
        const [x, y, width, height, radius, lineWidth] = m.HEAPF64.subarray(out >> 3, (out >> 3) + 6);
        return `<rect x="${x}" y="${y}" width="${width}" height="${height}" rx="${radius}" stroke-width="${lineWidth}"/>`;
    });
    m._free(out);
    return rects.join('');
}

/** @param {string} text */
function escapeHtml(text) {
    return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

/**
 * The page's own texts written in Italian from the messages, and a script in
 * its head that puts them in the browser's language before the first layout
 * (see localizeStatic). The elements that name a message hold
 * nothing but its text.
 * @param {string} page
 */
export function localizePage(page) {
    const it = /** @type {Record<string, string>} */ (messages.it);
    /** @type {Set<string>} */
    const used = new Set(['page.title']);
    /** @param {string} key */
    const italian = (key) => {
        if (!(key in it)) throw new Error(`index.html: no message ${key}`);
        used.add(key);
        return escapeHtml(it[key]);
    };
    let texts = 0;
    page = page
        .replace(/<title>[^<]*<\/title>/, `<title>${italian('page.title')}</title>`)
        .replace(/(<([a-z][\w-]*)\s[^>]*?\bdata-msg="([^"]+)"[^>]*>)[^<]*(<\/\2>)/g, (whole, open, tag, key, close) => {
            ++texts;
            return `${open}${italian(key)}${close}`;
        })
        .replace(/<[a-z][\w-]*\s[^>]*>/g, (tag) => {
            for (const [data, attribute] of [
                ['data-msg-label', 'aria-label'],
                ['data-msg-title', 'title'],
            ]) {
                const key = new RegExp(`\\b${data}="([^"]+)"`).exec(tag)?.[1];
                if (key === undefined) continue;
                const value = `${attribute}="${italian(key)}"`;
                const present = new RegExp(`\\s${attribute}="[^"]*"`);
                tag = present.test(tag) ? tag.replace(present, ` ${value}`) : tag.replace(/\s*(\/?)>$/, ` ${value}$1>`);
            }
            return tag;
        });
    if (texts !== (page.match(/\bdata-msg="/g) ?? []).length)
        throw new Error('index.html: an element with data-msg holds more than text');
    /** @type {Record<string, Record<string, string>>} */
    const translations = {};
    for (const [language, table] of Object.entries(messages)) {
        if (language === 'it') continue;
        const own = /** @type {Record<string, string>} */ (table);
        translations[language] = Object.fromEntries([...used].sort().map((key) => [key, own[key] ?? it[key]]));
    }
    const script = `<script>(${localizeStatic})(${chooseLanguage}, ${JSON.stringify(translations).replace(/</g, '\\u003c')});</script>`;
    if (script.slice(8, -9).includes('</')) throw new Error("the page's language script would end early");
    // Ahead of the stylesheet, which would hold it back until loaded.
    const stylesheet = '<link rel="stylesheet"';
    if (!page.includes(stylesheet)) throw new Error('index.html: no stylesheet');
    return page.replace(stylesheet, () => `${script}\n${stylesheet}`);
}

let page = readFileSync(join(site, 'index.html'), 'utf8');
/**
 * @param {string} empty   the element, empty, as index.html has it
 * @param {string} content
 */
function fill(empty, content) {
    const at = empty.lastIndexOf('></');
    if (!page.includes(empty)) throw new Error(`index.html: no ${empty}`);
    page = page.replace(empty, () => `${empty.slice(0, at + 1)}${content}${empty.slice(at + 1)}`);
}
fill('<g id="separatori"></g>', await rulesMarkup());
const commands = commandMarkup();
fill('<nav id="comandi" class="comandi" data-msg-label="toolbar.label"></nav>', commands.toolbar);
fill(
    '<div id="PopupMenu" class="menu" role="menu" tabindex="-1" data-msg-label="menu.label" hidden></div>',
    commands.menu,
);
writeFileSync(join(site, 'index.html'), localizePage(page));

// The page's modules go out as one file (js/main.mjs), so a first visit asks
// for three scripts rather than sixteen. The core's module stays apart: the
// page and anything else importing js/core.mjs then share one core. The PDF
// writer (js/pdf.mjs) is a file of its own with its library, fetched only
// when a PDF is saved; so is the worker that draws PNGs (js/paint-worker.mjs),
// started only to save or copy one.
const pageModules = readdirSync(join(web, 'js')).filter(
    (file) => file.endsWith('.mjs') && !['core.mjs', 'offline.mjs'].includes(file),
);
/** @param {string} module  under web/js/ */
function bundle(module) {
    execFileSync(
        'esbuild',
        [
            join(web, 'js', module),
            '--bundle',
            '--format=esm',
            '--target=es2022',
            '--minify',
            '--external:./core.mjs',
            '--external:./pdf.mjs',
            `--alias:pdf-lib=${join(root, 'node_modules', 'pdf-lib', 'es', 'index.js')}`,
            '--log-level=warning',
            `--outfile=${join(site, 'js', module)}`,
            '--allow-overwrite',
        ],
        { stdio: 'inherit' },
    );
}
bundle('main.mjs');
bundle('pdf.mjs');
bundle('paint-worker.mjs');
for (const file of pageModules)
    if (!['main.mjs', 'pdf.mjs', 'paint-worker.mjs'].includes(file)) rmSync(join(site, 'js', file));

copy(join(resources, 'papyrus', 'main@1080x722.webp'), join(site, 'img', 'papyrus.webp'));
copy(join(resources, 'papyrus', 'chart@325x447.webp'), join(site, 'img', 'chart.webp'));
copy(join(resources, 'icons', 'nerumbo.svg'), join(site, 'img', 'icon.svg'));
copy(join(resources, 'icons', 'nerumbo-128.png'), join(site, 'img', 'icon-128.png'));
writeFileSync(join(site, 'img', 'glyphs.svg'), glyphSprite(join(resources, 'glyphs', 'vector')));

// The service worker keeps every file of this build; its version is the
// files' hash, so a new build replaces the old copies at the next visit.
const files = filesUnder(site)
    .map((file) => relative(site, file).split('\\').join('/'))
    .sort();
const hash = createHash('sha256');
for (const file of files) hash.update(file).update(readFileSync(join(site, file)));
const later = ['js/pdf.mjs'];
const worker = readFileSync(join(web, 'sw.js'), 'utf8')
    .replace("'__VERSION__'", JSON.stringify(hash.digest('hex').slice(0, 16)))
    .replace(
        "['__FILES__']",
        JSON.stringify(['./', ...files.filter((file) => file !== 'index.html' && !later.includes(file))]),
    )
    .replace("['__LATER__']", JSON.stringify(later));
writeFileSync(join(site, 'sw.js'), worker);
console.log(`site: ${files.length + 1} files in ${site}`);
