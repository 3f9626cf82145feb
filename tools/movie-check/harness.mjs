// Plays one movie in Ruffle inside headless Chromium: a local HTTP server on 127.0.0.1 serves
// the page, Ruffle and the movie; the page calls the movie's ExternalInterface callbacks.
// Every error the player or the movie reports is collected, so a check can fail on it.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { decodePng } from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const ruffleDir = path.join(here, 'node_modules', '@ruffle-rs', 'ruffle');

export const WIDTH = 1280;
export const HEIGHT = 720;

// Something busy behind the movie, as a game scene is: bright sky, stripes, a sun.
export const SCENE = [
  'radial-gradient(circle at 78% 22%, #fff6c0 0, #ffd45c 6%, transparent 16%)',
  'repeating-linear-gradient(115deg, rgba(255,255,255,.18) 0 14px, transparent 14px 40px)',
  'linear-gradient(#6fb3ff 0%, #cfe7ff 48%, #7a9a4a 52%, #3f5f2a 100%)',
].join(',');

function page(background) {
  return `<!doctype html><html><head><meta charset="utf-8"><title>movie check</title></head>
<body style="margin:0;overflow:hidden;background:${background}">
<div id="stage" style="width:${WIDTH}px;height:${HEIGHT}px"></div>
<script src="/ruffle/ruffle.js"></script>
<script>
window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = {
  autoplay: "on", unmuteOverlay: "hidden", splashScreen: false, contextMenu: "off",
  allowScriptAccess: true, wmode: "transparent", letterbox: "off", logLevel: "info",
  warnOnUnsupportedContent: false, showSwfDownload: false,
};
const player = window.RufflePlayer.newest().createPlayer();
player.style.width = "${WIDTH}px";
player.style.height = "${HEIGHT}px";
document.getElementById("stage").appendChild(player);
window.player = player;
player.ruffle().load({ url: "/movie.swf" });
</script></body></html>`;
}

function serve(movieBytes, background) {
  const server = http.createServer((req, res) => {
    const url = decodeURIComponent(req.url.split('?')[0]);
    if (url === '/') {
      res.setHeader('content-type', 'text/html; charset=utf-8');
      return res.end(page(background));
    }
    if (url === '/movie.swf') {
      res.setHeader('content-type', 'application/x-shockwave-flash');
      return res.end(movieBytes);
    }
    if (url.startsWith('/ruffle/') && !url.includes('..')) {
      const file = path.join(ruffleDir, url.slice('/ruffle/'.length));
      if (fs.existsSync(file) && fs.statSync(file).isFile()) {
        res.setHeader('content-type', file.endsWith('.wasm') ? 'application/wasm' : 'text/javascript');
        return res.end(fs.readFileSync(file));
      }
    }
    res.statusCode = url === '/favicon.ico' ? 204 : 404;
    res.end();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// What the browser says that is no fault of the movie. The browser has no game image loader:
// "img://" loads fail there, and the movie draws each image's frame instead.
const NOISE = [/AudioContext was not allowed/, /GL Driver Message/, /GPU stall/, /img:\/\//];

// Ruffle writes its log through console.log with a level word; traces from the movie come as
// INFO lines too, and the movie reports its own failures as "mirel: error ...".
function isError(type, text) {
  if (NOISE.some((re) => re.test(text))) return false;
  return type === 'error' || /%cERROR%c/.test(text) || /mirel: error/.test(text);
}

// `ready` names a callback the movie exposes once it runs.
export async function openMovie({ movie, chromiumPath, background = SCENE, ready = 'mirel_set' }) {
  const server = await serve(fs.readFileSync(movie), background);
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    args: ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio'],
  });
  const errors = [];
  const log = [];
  try {
    const tab = await browser.newPage({ viewport: { width: WIDTH, height: HEIGHT } });
    tab.on('console', (m) => {
      const text = m.text().replace(/%c/g, ' ').replace(/ (color|background|font-style):[^;]*;?/g, '');
      log.push(text);
      if (isError(m.type(), m.text())) errors.push(text);
    });
    tab.on('pageerror', (e) => errors.push(`page: ${e.message}`));
    await tab.goto(`http://127.0.0.1:${server.address().port}/`);
    await tab.waitForFunction((name) => typeof window.player[name] === 'function', ready, { timeout: 30000 });
    return {
      errors,
      log,
      // Calls a callback of the movie; a call that throws or does not come back rejects.
      async call(name, ...args) {
        let timer;
        const late = new Promise((_, reject) => {
          timer = setTimeout(() => reject(new Error(`${name} did not return within 10 s`)), 10000);
        });
        const call = tab.evaluate(
          ([n, a]) => {
            if (typeof window.player[n] !== 'function') throw new Error(`the movie has no callback ${n}`);
            return window.player[n](...a);
          },
          [name, args],
        );
        try {
          return await Promise.race([call, late]);
        } finally {
          clearTimeout(timer);
        }
      },
      // A screenshot once the player has drawn at least two more frames.
      async screenshot(file) {
        await tab.evaluate(
          () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 120))))
        );
        const png = await tab.screenshot(file ? { path: file } : {});
        return decodePng(png);
      },
      async close() {
        await browser.close();
        server.close();
      },
    };
  } catch (e) {
    await browser.close();
    server.close();
    throw e;
  }
}
