// Pastes our e-mail HTML into a web mail composer in Chromium through the
// real X clipboard, and says what arrived. Run by browser-paste-check.sh,
// which sets up the display, Chromium and playwright-core; see there.
//
// For each template: `causelin-export --html FILE` goes onto the clipboard as
// text/html (xclip); a page holding a <div contenteditable> gets it with
// Control+V. The pasted DOM is surveyed (links, pictures, table cells, raised
// and lowered runs, backgrounds, text) and so is our HTML itself, shown in a
// frame of the same page: the two must agree. When the export has --plain,
// the plain-text flavour is pasted into a <textarea> and must arrive as it
// was. Exit status: 0 all the same, 1 something differs, 2 usage or tool error.
import { spawn, spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.dirname(here);

const USAGE = `usage: tools/browser-paste-check.sh [--export PATH] [--screenshot DIR] [--keep DIR]
                                    [--chromium PATH] [--details N] [FILE.rtf ...]
  --export PATH      causelin-export (default: build/causelin-export)
  --screenshot DIR   save a PNG of the composer after each paste in DIR
  --keep DIR         save our HTML and the composer's HTML after the paste in DIR
  --chromium PATH    the browser (default: /usr/bin/chromium)
  --details N        differences shown per feature (default 3)
  FILE.rtf           templates (default: tests/data/rtf/real/*.rtf)`;

const FEATURES = [
  ['links', 'a[href]: count and targets; none javascript:'],
  ['pictures', 'img: count, each shown (naturalWidth > 0)'],
  ['cells', 'td/th: count, rows and texts'],
  ['raised', 'sup, or vertical-align super: runs and texts'],
  ['lowered', 'sub, or vertical-align sub: runs and texts'],
  ['highlight', 'background colours of elements, as a set'],
  ['text', 'words of the pasted text'],
  ['plain', 'the plain-text flavour pasted into a textarea arrives as it was'],
];

// The web mail composer the paste goes to.
const COMPOSER_PAGE = `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Nouveau message</title>
<style>
  body { font: 13px sans-serif; margin: 0; background: #f4f4f4; }
  .head { padding: 6px 10px; border-bottom: 1px solid #ccc; background: #fff; }
  #composer { margin: 10px 10px 10px 50px; padding: 10px; min-height: 200px; width: 760px; background: #fff;
              border: 1px solid #bbb; outline: none; }
  #plain { margin: 10px 10px 10px 50px; width: 760px; height: 120px; }
  #source { position: absolute; left: -5000px; top: 0; width: 780px; height: 2000px; border: 0; }
</style></head>
<body>
<div class="head">À : client@exemple.fr<br>Objet : essai de collage</div>
<div id="composer" contenteditable="true"></div>
<textarea id="plain"></textarea>
</body></html>`;

function fail(message) {
  process.stderr.write(`browser-paste-check: ${message}\n`);
  process.exit(2);
}

function runExport(tool, option, file) {
  const res = spawnSync(tool, [option, file], { maxBuffer: 256 * 1024 * 1024, timeout: 120000 });
  if (res.error) return { error: String(res.error.message || res.error) };
  const err = res.stderr.toString('utf8');
  if (res.status === 2 && err.includes('usage:')) return { unsupported: true };
  if (res.status !== 0) {
    const lines = err.split('\n').filter((l) => l.trim() && !l.includes('QStandardPaths'));
    return { error: lines.pop() || `failed (${res.status})` };
  }
  return { out: res.stdout };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Owns the X clipboard with one flavour until stop(); xclip stays in the
// foreground (-quiet) so that it is ended by its own process id.
async function offerClipboard(target, data) {
  const args = ['-selection', 'clipboard', '-quiet', '-i'];
  if (target) args.push('-t', target);
  const child = spawn('xclip', args, { stdio: ['pipe', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  child.stdin.end(data);
  const wanted = target || 'UTF8_STRING';
  for (let i = 0; i < 50; i++) {
    if (child.exitCode !== null) throw new Error(`xclip ended: ${stderr.trim()}`);
    const res = spawnSync('xclip', ['-selection', 'clipboard', '-o', '-t', 'TARGETS'], { timeout: 5000 });
    if (res.status === 0 && res.stdout.toString().split('\n').includes(wanted)) {
      return { stop: () => { if (child.exitCode === null) child.kill(); } };
    }
    await sleep(100);
  }
  child.kill();
  throw new Error('the clipboard never offered ' + wanted);
}

// Runs in the page: what an element's content holds, as a user would see it.
function survey(rootEl) {
  const win = rootEl.ownerDocument.defaultView;
  const norm = (s) => (s || '').replace(/[\s\u00a0]+/g, ' ').trim();
  const inRoot = (el) => el !== rootEl && rootEl.contains(el);
  const all = [...rootEl.querySelectorAll('*')];
  // A cell's vertical-align places its content, and top or bottom align a run
  // with the line's edges: neither raises nor lowers text.
  const shift = (el) => {
    if (win.getComputedStyle(el).display.startsWith('table')) return null;
    const va = win.getComputedStyle(el).verticalAlign;
    if (va === 'super') return 'super';
    if (va === 'sub') return 'sub';
    const n = parseFloat(va);
    if (!Number.isNaN(n) && n !== 0) return n > 0 ? 'super' : 'sub';
    return null;
  };
  const runs = (kind) => {
    const out = [];
    for (const el of all) {
      if (el.tagName === 'IMG' || shift(el) !== kind) continue;
      let outer = true;
      for (let p = el.parentElement; p && inRoot(p); p = p.parentElement) {
        if (shift(p) === kind) { outer = false; break; }
      }
      if (outer && norm(el.textContent)) out.push(norm(el.textContent));
    }
    return out;
  };
  const tagCount = (tag) => rootEl.querySelectorAll(tag).length;
  const styled = (kind) => all.filter((el) => !['SUP', 'SUB'].includes(el.tagName) && shift(el) === kind
    && /vertical-align/i.test(el.getAttribute('style') || '')).length;
  const colours = {};
  for (const el of all) {
    if (['TD', 'TH', 'TR', 'TABLE', 'TBODY', 'THEAD', 'TFOOT', 'COL', 'COLGROUP'].includes(el.tagName)) continue;
    const bg = win.getComputedStyle(el).backgroundColor;
    if (!bg || bg === 'transparent' || /^rgba\(.*,\s*0\)$/.test(bg)) continue;
    const m = bg.match(/\d+/g).slice(0, 3).map(Number);
    const hex = '#' + m.map((v) => v.toString(16).padStart(2, '0')).join('');
    (colours[hex] = colours[hex] || []).push(norm(el.textContent).slice(0, 30));
  }
  const links = [...rootEl.querySelectorAll('a[href]')].map((a) => a.getAttribute('href'));
  const images = [...rootEl.querySelectorAll('img')].map((img) => ({
    src: (img.getAttribute('src') || '').slice(0, 40),
    shown: img.complete && img.naturalWidth > 0,
    width: img.naturalWidth,
    height: img.naturalHeight,
  }));
  return {
    links,
    images,
    cells: [...rootEl.querySelectorAll('td, th')].map((c) => norm(c.innerText)),
    rows: tagCount('tr'),
    raised: runs('super'),
    lowered: runs('sub'),
    sup: tagCount('sup'),
    sub: tagCount('sub'),
    supStyled: styled('super'),
    subStyled: styled('sub'),
    colours,
    backgrounds: Object.values(colours).reduce((n, l) => n + l.length, 0),
    text: rootEl.innerText,
  };
}

// Waits until every picture under the selector has loaded or failed.
async function picturesSettled(frameOrPage, selector) {
  await frameOrPage.evaluate(async (sel) => {
    const imgs = [...document.querySelectorAll(sel + ' img')];
    await Promise.race([
      Promise.all(imgs.map((img) => (img.complete ? null
        : new Promise((resolve) => { img.addEventListener('load', resolve); img.addEventListener('error', resolve); })))),
      new Promise((resolve) => setTimeout(resolve, 5000)),
    ]);
  }, selector);
}

function schemeOf(href) {
  const m = /^\s*([A-Za-z][A-Za-z0-9+.-]*):/.exec(href);
  return m ? m[1].toLowerCase() : '(relative)';
}

function words(text) {
  return text.replace(/\u00ad/g, '').split(/[\s\u00a0\u202f]+/).filter(Boolean);
}

function short(s, n = 28) {
  s = s.replace(/\u00ad/g, '').replace(/\s+/g, ' ').trim();
  return s.length <= n ? s : s.slice(0, n - 1) + '…';
}

function seqDiff(a, b, details, what) {
  if (a.length === b.length && a.every((x, i) => x === b[i])) return null;
  if (a.length !== b.length) {
    const lost = a.filter((x) => !b.includes(x));
    const added = b.filter((x) => !a.includes(x));
    const parts = [`${a.length} → ${b.length} ${what}`];
    if (lost.length) parts.push('lost ' + lost.slice(0, details).map((x) => `'${short(x)}'`).join('; '));
    if (added.length) parts.push('added ' + added.slice(0, details).map((x) => `'${short(x)}'`).join('; '));
    return parts.join(', ');
  }
  const changed = a.map((x, i) => [x, b[i]]).filter(([x, y]) => x !== y);
  return `${changed.length} of ${a.length} ${what} changed: `
    + changed.slice(0, details).map(([x, y]) => `'${short(x)}' → '${short(y)}'`).join('; ');
}

function wordsDiff(a, b, details) {
  if (a.length === b.length && a.every((x, i) => x === b[i])) return null;
  let i = 0;
  while (i < a.length && i < b.length && a[i] === b[i]) i++;
  return `${a.length} → ${b.length} words, first difference at word ${i + 1}: `
    + `'${a.slice(i, i + details).join(' ')}' → '${b.slice(i, i + details).join(' ')}'`;
}

// {feature: [present, difference or null, summary]}
function compare(src, pasted, plain, details) {
  const out = {};
  const schemes = (links) => [...new Set(links.map(schemeOf))].sort().join(', ');

  let diff = seqDiff(src.links, pasted.links, details, 'links');
  const scripted = pasted.links.filter((h) => schemeOf(h) === 'javascript').length
    + src.links.filter((h) => schemeOf(h) === 'javascript').length;
  if (scripted) diff = [diff, `${scripted} javascript: link(s)`].filter(Boolean).join(' | ');
  out.links = [src.links.length + pasted.links.length > 0, diff,
    `${pasted.links.length}${pasted.links.length ? ' (' + schemes(pasted.links) + ')' : ''}`];

  const parts = [];
  if (src.images.length !== pasted.images.length) parts.push(`${src.images.length} → ${pasted.images.length}`);
  pasted.images.forEach((img, i) => {
    if (!img.shown) parts.push(`picture ${i + 1} (${short(img.src, 24)}) not shown`);
  });
  src.images.forEach((img, i) => {
    if (!img.shown) parts.push(`picture ${i + 1} of ours does not load (${short(img.src, 24)})`);
  });
  out.pictures = [src.images.length + pasted.images.length > 0, parts.slice(0, details + 1).join(', ') || null,
    `${pasted.images.length}${pasted.images.length ? ' (' + pasted.images.map((i) => `${i.width}x${i.height}`).join(', ') + ')' : ''}`];

  diff = seqDiff(src.cells, pasted.cells, details, 'cells');
  if (!diff && src.rows !== pasted.rows) diff = `${src.rows} → ${pasted.rows} rows`;
  out.cells = [src.cells.length + pasted.cells.length > 0, diff, `${pasted.cells.length} in ${pasted.rows} rows`];

  for (const [key, tag] of [['raised', 'sup'], ['lowered', 'sub']]) {
    const styledKey = tag + 'Styled';
    out[key] = [src[key].length + pasted[key].length > 0, seqDiff(src[key], pasted[key], details, 'runs'),
      `${pasted[key].length} (${pasted[tag]} <${tag}>, ${pasted[styledKey]} by style; ours ${src[tag]} <${tag}>, `
      + `${src[styledKey]} by style)`];
  }

  const ca = Object.keys(src.colours).sort();
  const cb = Object.keys(pasted.colours).sort();
  const lost = ca.filter((c) => !cb.includes(c));
  const added = cb.filter((c) => !ca.includes(c));
  const hd = [];
  if (lost.length) hd.push('lost ' + lost.map((c) => `${c} ('${short(src.colours[c][0], 20)}')`).join(', '));
  if (added.length) hd.push('added ' + added.map((c) => `${c} ('${short(pasted.colours[c][0], 20)}')`).join(', '));
  out.highlight = [ca.length + cb.length > 0, hd.join(' | ') || null,
    `${pasted.backgrounds} element(s)${cb.length ? ': ' + cb.join(', ') : ''}`];

  const wa = words(src.text);
  const wb = words(pasted.text);
  out.text = [wa.length + wb.length > 0, wordsDiff(wa, wb, details),
    `${wb.length} words, begins: ` + pasted.text.split('\n').map((l) => l.trim()).filter(Boolean).slice(0, 3)
      .map((l) => `"${short(l, 40)}"`).join(' / ')];

  if (plain === undefined) out.plain = [null, null, 'not compared (the export has no --plain)'];
  else if (plain.error) out.plain = [true, plain.error, ''];
  else {
    const want = plain.expected.replace(/\r\n?/g, '\n').replace(/\n+$/, '');
    const got = plain.pasted.replace(/\r\n?/g, '\n').replace(/\n+$/, '');
    let pd = null;
    if (want !== got) {
      let i = 0;
      while (i < want.length && want[i] === got[i]) i++;
      pd = `${want.length} → ${got.length} characters, first difference at ${i}: `
        + `${JSON.stringify(want.slice(i, i + 20))} → ${JSON.stringify(got.slice(i, i + 20))}`;
    }
    out.plain = [want.length > 0, pd, `${got.split('\n').length} lines`];
  }
  return out;
}

async function main() {
  let opts;
  try {
    opts = parseArgs({
      allowPositionals: true,
      options: {
        export: { type: 'string', default: path.join(root, 'build', 'causelin-export') },
        screenshot: { type: 'string' },
        keep: { type: 'string' },
        chromium: { type: 'string', default: '/usr/bin/chromium' },
        details: { type: 'string', default: '3' },
        help: { type: 'boolean', short: 'h' },
      },
    });
  } catch (e) {
    fail(`${e.message}\n${USAGE}`);
  }
  if (opts.values.help) {
    process.stdout.write(USAGE + '\n');
    return 0;
  }
  const details = Math.max(1, parseInt(opts.values.details, 10) || 3);
  let files = opts.positionals;
  if (!files.length) {
    const dir = path.join(root, 'tests', 'data', 'rtf', 'real');
    files = fs.readdirSync(dir).filter((f) => f.endsWith('.rtf')).sort().map((f) => path.join(dir, f));
  }
  for (const f of files) if (!fs.statSync(f, { throwIfNoEntry: false })?.isFile()) fail(`${f}: no such file`);
  try { fs.accessSync(opts.values.export, fs.constants.X_OK); } catch {
    fail(`${opts.values.export} is not an executable (build it, or give --export)`);
  }
  if (!process.env.DISPLAY) fail('no DISPLAY (run through tools/browser-paste-check.sh)');
  const shots = opts.values.screenshot;
  if (shots) fs.mkdirSync(shots, { recursive: true });
  const keep = opts.values.keep;
  if (keep) fs.mkdirSync(keep, { recursive: true });

  const cache = process.env.CAUSELIN_TOOLS_CACHE || path.join(os.homedir(), '.cache', 'causelin-tools');
  let chromium;
  try {
    ({ chromium } = createRequire(path.join(cache, 'package.json'))('playwright-core'));
  } catch {
    fail(`playwright-core not found in ${cache} (run through tools/browser-paste-check.sh)`);
  }

  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'browser-paste-check.'));
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: opts.values.chromium,
      headless: false,
      viewport: { width: 800, height: 700 },
      args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync'],
    });
  } catch (e) {
    fs.rmSync(profile, { recursive: true, force: true });
    fail(`Chromium did not start: ${e.message.split('\n')[0]}`);
  }
  const version = context.browser() ? context.browser().version() : '';
  const page = context.pages()[0] || await context.newPage();

  const results = {};
  const names = [];
  const width = Math.max(...FEATURES.map(([f]) => f.length));
  let plainSupported = true;
  let toolError = false;
  try {
    for (const file of files) {
      let name = path.basename(file).replace(/\.rtf$/i, '');
      while (names.includes(name)) name += '_';
      names.push(name);
      console.log(`== ${name}`);
      const html = runExport(opts.values.export, '--html', file);
      if (!html.out) {
        console.log(`  our export failed: ${html.error || 'no --html'}`);
        results[name] = null;
        continue;
      }
      let plain;
      if (plainSupported) {
        const p = runExport(opts.values.export, '--plain', file);
        if (p.unsupported) plainSupported = false;
        else if (p.error) plain = { error: 'our export failed: ' + p.error };
        else plain = { expected: p.out.toString('utf8') };
      }

      await page.setContent(COMPOSER_PAGE);
      // Our HTML as it is, shown in a frame that runs no script
      const source = html.out.toString('utf8');
      await page.evaluate((srcdoc) => new Promise((resolve) => {
        const frame = document.createElement('iframe');
        frame.id = 'source';
        frame.setAttribute('sandbox', 'allow-same-origin');
        frame.addEventListener('load', resolve);
        frame.srcdoc = srcdoc;
        document.body.appendChild(frame);
      }), source);
      const frame = page.frames().find((f) => f.parentFrame() === page.mainFrame());
      await picturesSettled(frame, 'body');
      const src = await frame.evaluate(survey, await frame.evaluateHandle(() => document.body));

      let pasted;
      let clip;
      try {
        clip = await offerClipboard('text/html', html.out);
        await page.click('#composer');
        await page.keyboard.press('Control+V');
        await page.waitForFunction(() => document.querySelector('#composer').childNodes.length > 0,
          null, { timeout: 10000 });
        await sleep(300);
        await picturesSettled(page, '#composer');
        pasted = await page.evaluate(survey, await page.$('#composer'));
      } catch (e) {
        console.log(`  the paste failed: ${e.message.split('\n')[0]}`);
        results[name] = null;
        toolError = true;
        continue;
      } finally {
        if (clip) clip.stop();
      }
      if (shots) {
        // With the margin at the left, where the marker of a list item outside any list goes
        const box = await page.locator('#composer').boundingBox();
        await page.screenshot({ path: path.join(shots, name + '.png'), fullPage: true,
          clip: { x: box.x - 40, y: box.y, width: box.width + 40, height: box.height } });
      }
      if (keep) {
        fs.writeFileSync(path.join(keep, name + '.ours.html'), html.out);
        fs.writeFileSync(path.join(keep, name + '.pasted.html'),
          await page.$eval('#composer', (c) => c.innerHTML.replace(/(src="data:[^;,"]*[;,])[^"]*/g, '$1…')));
      }
      if (plain && plain.expected !== undefined) {
        try {
          clip = await offerClipboard(null, Buffer.from(plain.expected, 'utf8'));
          await page.click('#plain');
          await page.keyboard.press('Control+V');
          await page.waitForFunction(() => document.querySelector('#plain').value.length > 0,
            null, { timeout: 10000 }).catch(() => {});
          plain.pasted = await page.$eval('#plain', (t) => t.value);
        } catch (e) {
          plain = { error: 'the paste failed: ' + e.message.split('\n')[0] };
        } finally {
          if (clip) clip.stop();
        }
      }

      const res = compare(src, pasted, plainSupported ? plain : undefined, details);
      results[name] = res;
      for (const [feature] of FEATURES) {
        const [present, diff, summary] = res[feature];
        let state;
        if (present === null) state = summary;
        else if (diff) state = diff;
        else state = present ? `same: ${summary}` : 'same (none)';
        console.log(`  ${feature.padEnd(width)}  ${state}`);
      }
    }
  } finally {
    await context.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  }

  console.log('');
  console.log(`Summary: '=' same, '.' none in either, 'X' differs, '-' not compared, '!' failed`);
  const nameW = Math.max(...names.map((n) => n.length));
  const heads = FEATURES.map(([f]) => f.slice(0, 5).padEnd(5));
  console.log(`${''.padEnd(nameW)}  ${heads.join(' ')}`);
  let failures = 0;
  const totals = FEATURES.map(() => 0);
  for (const name of names) {
    const res = results[name];
    const cells = FEATURES.map(([f], i) => {
      if (!res) { failures++; totals[i]++; return '!'; }
      const [present, diff] = res[f];
      if (present === null) return '-';
      if (diff) { failures++; totals[i]++; return 'X'; }
      return present ? '=' : '.';
    });
    console.log(`${name.padEnd(nameW)}  ${cells.map((c) => c.padEnd(5)).join(' ')}`);
  }
  console.log(`${'differs'.padEnd(nameW)}  ${totals.map((t) => String(t || '').padEnd(5)).join(' ')}`);
  console.log('');
  console.log('Features: ' + FEATURES.map(([f, d]) => `${f.slice(0, 5)} = ${d}`).join('; '));
  console.log(`Pasted into Chromium ${version} through the X clipboard (text/html).`);
  if (!plainSupported) console.log(`The plain-text flavour was not pasted: ${opts.values.export} has no --plain.`);
  if (shots) console.log(`Screenshots in ${shots}`);
  if (keep) console.log(`Our HTML and the pasted HTML in ${keep}`);
  if (toolError) return 2;
  return failures ? 1 : 0;
}

main().then((code) => process.exit(code), (e) => {
  process.stderr.write(`browser-paste-check: ${e.stack || e}\n`);
  process.exit(2);
});
