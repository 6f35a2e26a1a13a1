// Debian's nginx on a free loopback port as the web folder the station publishes to: WebDAV
// (PUT, MKCOL) behind basic authentication at /dav/, and the same files at /site/ as a plain web
// host serves them (every published object is stored gzip-encoded, so each is sent with
// "Content-Encoding: gzip").
import { spawn } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { freePort, waitForListener } from './station.mjs';

function nginxConfig(dir, port) {
  return `daemon off;
master_process off;
pid ${dir}/nginx.pid;
error_log ${dir}/error.log;
events { worker_connections 64; }
http {
  include /etc/nginx/mime.types;
  access_log off;
  client_body_temp_path ${dir}/body;
  proxy_temp_path ${dir}/proxy;
  fastcgi_temp_path ${dir}/fastcgi;
  uwsgi_temp_path ${dir}/uwsgi;
  scgi_temp_path ${dir}/scgi;
  client_max_body_size 20m;
  server {
    listen 127.0.0.1:${port};
    root ${dir}/www;
    location /dav/ {
      dav_methods PUT MKCOL;
      auth_basic "publish";
      auth_basic_user_file ${dir}/htpasswd;
    }
    location /site/ {
      alias ${dir}/www/dav/;
      add_header Content-Encoding gzip;
    }
  }
}
`;
}

// user and password guard the folder; the password is also written to a file only its owner
// may read, as the station wants it.
export async function startDavServer(user, password) {
  const dir = mkdtempSync(join(tmpdir(), 'ws-dav-'));
  mkdirSync(join(dir, 'www', 'dav'), { recursive: true });
  writeFileSync(join(dir, 'htpasswd'), `${user}:{PLAIN}${password}\n`);
  const passwordFile = join(dir, 'dav.password');
  writeFileSync(passwordFile, `${password}\n`);
  chmodSync(passwordFile, 0o600);
  const port = await freePort();
  writeFileSync(join(dir, 'nginx.conf'), nginxConfig(dir, port));
  const nginx = spawn('/usr/sbin/nginx', ['-p', dir, '-e', join(dir, 'error.log'), '-c', join(dir, 'nginx.conf')],
    { stdio: 'ignore' });
  await waitForListener(port);
  return {
    dir,
    passwordFile,
    davUrl: `http://127.0.0.1:${port}/dav/`,
    siteUrl: `http://127.0.0.1:${port}/site/`,
    published: (key) => join(dir, 'www', 'dav', key),
    async stop() {
      const exited = new Promise((r) => nginx.on('exit', r));
      nginx.kill('SIGTERM');
      await exited;
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

// The published results.json once check(json) holds (fetch undoes the gzip encoding); throws
// with the last one read when timeoutMs passes first.
export async function publishedResults(siteUrl, check, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < deadline) {
    const answer = await fetch(siteUrl + 'results.json').catch(() => null);
    if (answer?.ok) {
      last = await answer.json().catch(() => null);
      if (last && check(last)) return last;
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`results.json did not change as expected: ${JSON.stringify(last)}`);
}
