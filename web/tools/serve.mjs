// node web/tools/serve.mjs SITE_DIR [PORT]: serves the built site on
// http://127.0.0.1:PORT (8080 unless given; 0 picks a free port) until
// stopped. Files are sent with validators, so a browser's second look at an
// unchanged file costs headers only, and text compressed, as static hosts
// do. Also imported by the browser tests and the benchmark.

import { createHash } from 'node:crypto';
import { readFile, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { gzipSync } from 'node:zlib';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
    '.html': 'text/html; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.json': 'application/json',
    '.webmanifest': 'application/manifest+json',
    '.wasm': 'application/wasm',
    '.svg': 'image/svg+xml',
    '.png': 'image/png',
    '.webp': 'image/webp',
    '.jpg': 'image/jpeg',
    '.ico': 'image/x-icon',
    '.txt': 'text/plain; charset=utf-8',
};

/** Types worth compressing: text, and WebAssembly, which shrinks by half. */
const compressible = new Set(['.html', '.css', '.js', '.mjs', '.json', '.webmanifest', '.svg', '.wasm', '.txt']);

/**
 * Starts serving `folder`; resolves once listening.
 * @param {string} folder
 * @param {number} port
 * `bytesSent()` counts every byte written to the network so far, headers included.
 * @returns {Promise<{server: import('node:http').Server, url: string, bytesSent: () => number}>}
 */
export function serve(folder, port) {
    const base = resolve(folder);
    /** @type {Map<string, Buffer>} */
    const compressed = new Map();
    const server = createServer(async (request, response) => {
        try {
            const path = decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname);
            let file = normalize(join(base, path));
            if (file !== base && !file.startsWith(base + sep)) throw new Error('outside');
            if ((await stat(file)).isDirectory()) file = join(file, 'index.html');
            const body = await readFile(file);
            const gzip =
                compressible.has(extname(file)) && /\bgzip\b/.test(String(request.headers['accept-encoding'] ?? ''));
            const hash = createHash('sha1').update(body).digest('base64url');
            const tag = `"${hash}${gzip ? '-gz' : ''}"`;
            response.setHeader('ETag', tag);
            response.setHeader('Cache-Control', 'no-cache');
            response.setHeader(
                'Content-Type',
                types[/** @type {keyof types} */ (extname(file))] ?? 'application/octet-stream',
            );
            if (request.headers['if-none-match'] === tag) {
                response.writeHead(304).end();
                return;
            }
            response.setHeader('Vary', 'Accept-Encoding');
            let sent = body;
            if (gzip) {
                // Compressed once per content, not once per request.
                sent = compressed.get(hash) ?? gzipSync(body, { level: 9 });
                compressed.set(hash, sent);
                response.setHeader('Content-Encoding', 'gzip');
            }
            response.setHeader('Content-Length', sent.length);
            response.writeHead(200).end(request.method === 'HEAD' ? undefined : sent);
        } catch {
            response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('not found\n');
        }
    });
    /** @type {Set<import('node:net').Socket>} */
    const sockets = new Set();
    let closedBytes = 0;
    server.on('connection', (socket) => {
        sockets.add(socket);
        socket.on('close', () => {
            closedBytes += socket.bytesWritten;
            sockets.delete(socket);
        });
    });
    const bytesSent = () => [...sockets].reduce((sum, socket) => sum + socket.bytesWritten, closedBytes);
    return new Promise((done, fail) => {
        server.once('error', fail);
        server.listen(port, '127.0.0.1', () => {
            const address = server.address();
            const actual = typeof address === 'object' && address ? address.port : port;
            done({ server, url: `http://127.0.0.1:${actual}/`, bytesSent });
        });
    });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
    const [folder, port = '8080'] = process.argv.slice(2);
    if (!folder) {
        console.error('usage: node web/tools/serve.mjs SITE_DIR [PORT]');
        process.exit(2);
    }
    const { url } = await serve(folder, Number(port));
    console.log(`Nerumbo: ${url} (Ctrl+C stops)`);
}
