// make dist: the browser build as one folder a static HTTPS host serves as it is.
//
//   node tools/web/dist.mjs BUILD_WEB_DIR ICONS_DIR OUT_DIR
//
// BUILD_WEB_DIR is Emscripten's output (index.html, .js, .wasm, .data), ICONS_DIR what tumbleron_icons
// drew (icons and palette.json). OUT_DIR is emptied and gets: the page, its code and data under names
// tied to their content (kept by a browser for a year, a new build gets new names), the manifest, the
// icons, the service worker, and a gzip and a Brotli copy beside every file worth compressing.
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const [buildDir, iconsDir, outDir] = process.argv.slice(2);
if (!buildDir || !iconsDir || !outDir) {
  console.error('usage: node tools/web/dist.mjs BUILD_WEB_DIR ICONS_DIR OUT_DIR');
  process.exit(2);
}
const here = path.dirname(fileURLToPath(import.meta.url));
const fail = (message) => {
  console.error(`dist: ${message}`);
  process.exit(1);
};
const read = (dir, name) => {
  const file = path.join(dir, name);
  if (!fs.existsSync(file)) fail(`${file} is missing (run make web and build tumbleron_icons)`);
  return fs.readFileSync(file);
};
const digest = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 16);

// Emptied first: a file of an older build left behind would be served and cached with this one.
fs.rmSync(outDir, { recursive: true, force: true });
fs.mkdirSync(path.join(outDir, 'icons'), { recursive: true });
const written = [];
const write = (name, bytes) => {
  fs.writeFileSync(path.join(outDir, name), bytes);
  written.push(name);
};

// The code and the data, by content. The page names the script; the script finds the rest through the
// page's locateFile.
const named = {};
for (const name of ['index.js', 'index.wasm', 'index.data']) {
  const bytes = read(buildDir, name);
  const ext = path.extname(name);
  named[name] = `${path.basename(name, ext)}.${digest(bytes)}${ext}`;
  write(named[name], bytes);
}

const icons = ['icon-32.png', 'icon-192.png', 'icon-512.png', 'maskable-192.png', 'maskable-512.png',
               'apple-touch-icon.png'];
for (const name of icons) write(`icons/${name}`, read(iconsDir, name));
const palette = JSON.parse(read(iconsDir, 'palette.json'));
const colour = /^#[0-9a-f]{6}$/;
if (!colour.test(palette.theme) || !colour.test(palette.background)) fail(`${iconsDir}/palette.json: not two colours`);

const manifest = {
  name: 'Tumbleron',
  short_name: 'Tumbleron',
  description: 'A one-finger arcade runner: swipe to roll, flick up to jump.',
  id: './',
  start_url: './',
  scope: './',
  display: 'fullscreen',
  display_override: ['fullscreen', 'standalone'],
  orientation: 'portrait',
  theme_color: palette.theme,
  background_color: palette.background,
  lang: 'en',
  categories: ['games'],
  icons: [
    { src: 'icons/icon-192.png', sizes: '192x192', type: 'image/png', purpose: 'any' },
    { src: 'icons/icon-512.png', sizes: '512x512', type: 'image/png', purpose: 'any' },
    { src: 'icons/maskable-192.png', sizes: '192x192', type: 'image/png', purpose: 'maskable' },
    { src: 'icons/maskable-512.png', sizes: '512x512', type: 'image/png', purpose: 'maskable' },
  ],
};
write('manifest.webmanifest', JSON.stringify(manifest, null, 2) + '\n');

// The page: the content-named script, the build's file names and worker, the scene's colours.
let page = read(buildDir, 'index.html').toString('utf8');
const replace = (pattern, by, what) => {
  if (!pattern.test(page)) fail(`${buildDir}/index.html: ${what} not found`);
  page = page.replace(pattern, by);
};
replace(/src="index\.js"/, `src="${named['index.js']}"`, 'the script tag');
replace(/var tumbleronBuild = null;/,
        `var tumbleronBuild = ${JSON.stringify({ files: named, worker: 'sw.js' })};`, 'the build\'s settings');
replace(/(<meta name="theme-color" content=")#[0-9a-f]{6}(">)/, `$1${palette.theme}$2`, 'the theme colour');
replace(/(html, body \{[^}]*background: )#[0-9a-f]{6};/, `$1${palette.background};`, 'the page\'s background');
write('index.html', page);

// The worker, whose cache is named by everything it caches: any change to any file is a new build.
const cached = ['./', ...written.filter((name) => name !== 'index.html')];
const build = digest(Buffer.concat(written.map((name) => fs.readFileSync(path.join(outDir, name)))));
const worker = fs.readFileSync(path.join(here, '../../src/platform/web/sw.js'), 'utf8')
  .replace('@BUILD@', build)
  .replace('@FILES@', JSON.stringify(cached));
fs.writeFileSync(path.join(outDir, 'sw.js'), worker);
written.push('sw.js');

// The compressed copies, beside what they copy (a PNG is compressed already). -n keeps the name and time
// out of the gzip file, so the same build gives the same bytes.
for (const name of written.filter((n) => !n.endsWith('.png'))) {
  const file = path.join(outDir, name);
  execFileSync('gzip', ['-9', '-n', '-k', '-f', file]);
  execFileSync('brotli', ['-q', '11', '-k', '-f', file]);
}
const size = (name) => fs.statSync(path.join(outDir, name)).size;
const total = written.reduce((sum, name) => sum + size(name), 0);
const brotli = written.reduce((sum, name) => sum + (name.endsWith('.png') ? size(name) : size(`${name}.br`)), 0);
console.log(`dist: ${outDir}: ${written.length} files, ${(total / 1024).toFixed(0)} KiB, ` +
            `${(brotli / 1024).toFixed(0)} KiB with Brotli (build ${build})`);
