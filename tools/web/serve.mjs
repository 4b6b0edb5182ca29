// make serve: a static server for dist/web that serves it as a good host would: the Brotli or gzip
// copy where the browser takes it (with its Content-Encoding), each type by its name (the wasm as
// application/wasm, which lets the browser compile it while it downloads), content-named files kept for
// a year, everything else (the page, the worker, the manifest) checked again at every visit.
//
//   node tools/web/serve.mjs DIR [--host 127.0.0.1] [--port 8080]
//
// The web test starts the same server (startServer).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
};
// index.0123456789abcdef.wasm: the name changes with the content.
const contentNamed = /\.[0-9a-f]{16}\.[a-z]+$/;

function accepts(header, coding) {
  return (header || '').split(',').some((part) => {
    const [name, ...params] = part.trim().split(';');
    if (name.trim().toLowerCase() !== coding) return false;
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    return !q || Number(q.slice(2)) > 0;
  });
}

function handler(root) {
  return (req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { allow: 'GET, HEAD' });
      res.end();
      return;
    }
    let pathname;
    try {
      pathname = decodeURIComponent(new URL(req.url, 'http://host').pathname);
    } catch {
      res.writeHead(400);
      res.end();
      return;
    }
    let file = path.normalize(path.join(root, pathname));
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403);
      res.end();
      return;
    }
    if (pathname.endsWith('/')) file = path.join(file, 'index.html');
    fs.stat(file, (err, stat) => {
      if (err || !stat.isFile()) {
        res.writeHead(404, { 'content-type': 'text/plain' });
        res.end('not found\n');
        return;
      }
      const headers = {
        'content-type': types[path.extname(file)] || 'application/octet-stream',
        'cache-control': contentNamed.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
        'x-content-type-options': 'nosniff',
      };
      let body = file;
      const compressed = { br: `${file}.br`, gzip: `${file}.gz` };
      for (const coding of ['br', 'gzip']) {
        if (accepts(req.headers['accept-encoding'], coding) && fs.existsSync(compressed[coding])) {
          body = compressed[coding];
          headers['content-encoding'] = coding;
          break;
        }
      }
      // The same address gives different bytes by what the browser accepts: caches must keep them apart.
      if (fs.existsSync(compressed.br) || fs.existsSync(compressed.gzip)) headers.vary = 'Accept-Encoding';
      headers['content-length'] = fs.statSync(body).size;
      res.writeHead(200, headers);
      if (req.method === 'HEAD') {
        res.end();
        return;
      }
      fs.createReadStream(body).pipe(res);
    });
  };
}

// Serves `dir` on host:port (port 0: any free one); resolves to the server once it listens.
export function startServer(dir, host = '127.0.0.1', port = 0) {
  const root = path.resolve(dir);
  const server = http.createServer(handler(root));
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
  const dir = args[0];
  if (!dir || !fs.existsSync(path.join(dir, 'index.html'))) {
    console.error(`serve: no page in ${dir} (run make dist)`);
    process.exit(2);
  }
  const host = option('--host', '127.0.0.1');
  const port = Number(option('--port', '8080'));
  try {
    await startServer(dir, host, port);
  } catch (e) {
    console.error(`serve: cannot listen on ${host}:${port}: ${e.message}`);
    process.exit(1);
  }
  console.log(`Tumbleron on http://${host === '0.0.0.0' ? '<this machine\'s address>' : host}:${port}/ (Ctrl-C stops it)`);
}
