// Starts a copy of the built station in a fresh directory on a free port, as a user would
// run an independent station, and a headless Chromium to look at it.
import { spawn } from 'node:child_process';
import { cpSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, connect } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const buildDir = process.env.WS_BUILD_DIR || join(root, 'build');
const startTimeoutMs = 15000;

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

function portOpen(port) {
  return new Promise((resolve) => {
    const socket = connect(port, '127.0.0.1');
    socket.on('connect', () => { socket.destroy(); resolve(true); });
    socket.on('error', () => resolve(false));
  });
}

// Waits until something listens on the loopback port (a station's second service).
export async function waitForListener(port) {
  const deadline = Date.now() + startTimeoutMs;
  while (Date.now() < deadline) {
    if (await portOpen(port)) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`nothing listens on port ${port}`);
}

async function waitForPort(port, child) {
  const deadline = Date.now() + startTimeoutMs;
  while (Date.now() < deadline) {
    if (child.exitCode !== null) throw new Error(`station exited with ${child.exitCode}`);
    if (await portOpen(port)) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`station did not open port ${port}`);
}

// settings: extra lines of the SETTINGS section, e.g. { MODE: 2 }; prepare(dir) may lay down
// files (language files, competitions) before the station starts. existingDir starts the
// station again in the directory of one stopped with stop({ keepDir: true }).
export async function startStation(settings = {}, prepare = () => {}, existingDir = null) {
  const dir = existingDir ?? mkdtempSync(join(tmpdir(), 'ws-e2e-'));
  if (!existingDir) {
    cpSync(join(buildDir, 'weighstation'), join(dir, 'weighstation'));
    cpSync(join(buildDir, 'html'), join(dir, 'html'), { recursive: true });
  }
  prepare(dir);
  const port = await freePort();
  const lines = Object.entries({ PORT: port, ...settings }).map(([k, v]) => `${k}=${v}`);
  writeFileSync(join(dir, 'weighstation.ini'), `[SETTINGS]\n${lines.join('\n')}\n`);
  const env = { ...process.env, TMPDIR: dir };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const child = spawn(join(dir, 'weighstation'), [], { cwd: dir, env, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (d) => { output += d; });
  child.stderr.on('data', (d) => { output += d; });
  await waitForPort(port, child);
  return {
    dir,
    port,
    url: `http://127.0.0.1:${port}/`,
    output: () => output,
    async stop({ keepDir = false } = {}) {
      let code = child.exitCode;
      if (code === null) {
        const exited = new Promise((r) => child.on('exit', (c) => r(c)));
        child.kill('SIGTERM');
        code = await exited;
      }
      if (!keepDir) rmSync(dir, { recursive: true, force: true });
      return code;
    },
  };
}

export async function startBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'ws-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM_PATH || '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A relay on a free loopback port that connects to the station from localAddress (e.g.
// 127.0.0.2): a browser on this machine that opens the relay is another device to the station.
export function startDeviceRelay(port, localAddress) {
  return new Promise((resolve) => {
    const server = createServer((inbound) => {
      const outbound = connect({ host: '127.0.0.1', port, localAddress });
      inbound.pipe(outbound);
      outbound.pipe(inbound);
      const close = () => { inbound.destroy(); outbound.destroy(); };
      inbound.on('error', close);
      outbound.on('error', close);
    });
    server.listen(0, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      close: () => server.close(),
    }));
  });
}
