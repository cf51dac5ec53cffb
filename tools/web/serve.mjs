// A small static server for the browser build: the page's files with their types (the .wasm
// as application/wasm, which streaming compilation needs), compressed with gzip when the
// browser takes it, never cached by the HTTP layer (the service worker does the caching).
//   node serve.mjs DIR PORT [ADDRESS]; PORT 0 picks a free port. Prints "serving URL".
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize, sep } from "node:path";
import { gzipSync } from "node:zlib";

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript",
  ".wasm": "application/wasm", ".data": "application/octet-stream", ".png": "image/png",
  ".json": "application/json", ".webmanifest": "application/manifest+json",
};
const compressed = new Map();  // path -> { mtime, body }

export function serve(dir, port, address = "127.0.0.1") {
  const root = normalize(dir);
  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url, "http://localhost");
      let path = normalize(join(root, decodeURIComponent(url.pathname)));
      if (path !== root && !path.startsWith(root + sep)) { res.writeHead(403).end(); return; }
      let info = await stat(path).catch(() => null);
      if (info && info.isDirectory()) { path = join(path, "index.html"); info = await stat(path).catch(() => null); }
      if (!info) { res.writeHead(404).end("not found"); return; }
      const headers = { "Content-Type": types[extname(path)] || "application/octet-stream",
                        "Cache-Control": "no-cache" };
      let body = await readFile(path);
      if (/\bgzip\b/.test(req.headers["accept-encoding"] || "") && body.length > 1024) {
        const hit = compressed.get(path);
        if (hit && hit.mtime === info.mtimeMs) body = hit.body;
        else { const z = gzipSync(body, { level: 6 }); compressed.set(path, { mtime: info.mtimeMs, body: z }); body = z; }
        headers["Content-Encoding"] = "gzip";
      }
      headers["Content-Length"] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === "HEAD" ? undefined : body);
    } catch (e) {
      res.writeHead(500).end(String(e));
    }
  });
  return new Promise(resolve => server.listen(port, address, () => resolve(server)));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [dir, port = "8080", address = "127.0.0.1"] = process.argv.slice(2);
  const server = await serve(dir, Number(port), address);
  console.log(`serving http://${address}:${server.address().port}/`);
}
