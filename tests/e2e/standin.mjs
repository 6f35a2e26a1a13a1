// Starts the stand-in online service (HTTPS with its own test CA) as a process for the browser
// tests: its address, CA file, the archives uploaded to it and the slave weigh-ins it stored.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const buildDir = process.env.WS_BUILD_DIR || join(root, 'build');

export function startService() {
  const dir = mkdtempSync(join(tmpdir(), 'ws-standin-'));
  const child = spawn(join(buildDir, 'online_standin'), [dir], { stdio: ['ignore', 'pipe', 'inherit'] });
  let output = '';
  return new Promise((resolve, reject) => {
    child.on('exit', (code) => reject(new Error(`stand-in exited with ${code}`)));
    child.stdout.on('data', (d) => {
      output += d;
      const port = /port=(\d+)/.exec(output);
      const ca = /ca=(.+)/.exec(output);
      if (port && ca) {
        resolve({
          dir,
          url: `https://127.0.0.1:${port[1]}/`,
          ca: ca[1].trim(),
          uploads: () => readdirSync(join(dir, 'uploads')),
          upload: (name) => readFileSync(join(dir, 'uploads', name)),
          slaveWeighIns: () => (output.match(/^slaveweighins=(\d+)$/gm) || ['slaveweighins=0'])
            .map((line) => Number(line.split('=')[1])).pop(),
          stop() {
            child.removeAllListeners('exit');
            child.kill('SIGTERM');
            rmSync(dir, { recursive: true, force: true });
          },
        });
      }
    });
  });
}
