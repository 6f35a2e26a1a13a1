// An S3-compatible server on loopback for the publishing tests, keeping its objects in the
// directory given. The server itself only checks that the access key exists, so a check of the
// whole request signature (version 4, key pair S3RVER / S3RVER, the region given) runs in front
// of it: a wrong secret, region or payload hash is refused as a real service refuses it.
// Usage: node s3_server.js <port> <directory> <bucket> <region>
'use strict';
const crypto = require('crypto');
const path = require('path');
const S3rver = require(path.join(__dirname, '../../node_modules/s3rver'));

const [port, directory, bucket, region] = process.argv.slice(2);
const secrets = { S3RVER: 'S3RVER' };

const hmac = (key, text) => crypto.createHmac('sha256', key).update(text).digest();
const sha256 = text => crypto.createHash('sha256').update(text).digest('hex');

// The reason a signed request is refused, or null when its signature is right.
function signatureFault(req) {
  const auth = req.headers.authorization || '';
  const m = /^AWS4-HMAC-SHA256 Credential=([^/]+)\/(\d{8})\/([^/]+)\/s3\/aws4_request, ?SignedHeaders=([^,]+), ?Signature=([0-9a-f]{64})$/.exec(auth);
  if (!m) return 'malformed Authorization header';
  const [, keyId, date, scopeRegion, signedHeaders, signature] = m;
  if (!(keyId in secrets)) return null; // the server's own check names it
  if (scopeRegion !== region) return `region ${scopeRegion} instead of ${region}`;
  const payloadHash = req.headers['x-amz-content-sha256'];
  if (!payloadHash) return 'no x-amz-content-sha256 header';
  const names = signedHeaders.split(';');
  if (!names.includes('host') || !names.includes('x-amz-date')) return 'host or date not signed';
  const canonicalHeaders = names
    .map(n => `${n}:${String(req.headers[n] ?? '').trim().replace(/\s+/g, ' ')}\n`)
    .join('');
  const [pathPart, query = ''] = req.url.split('?');
  const canonicalQuery = query.split('&').filter(Boolean).sort().join('&');
  const canonicalRequest = [req.method, pathPart, canonicalQuery, canonicalHeaders, signedHeaders,
    payloadHash].join('\n');
  const scope = `${date}/${scopeRegion}/s3/aws4_request`;
  const stringToSign = ['AWS4-HMAC-SHA256', req.headers['x-amz-date'], scope,
    sha256(canonicalRequest)].join('\n');
  let key = hmac('AWS4' + secrets[keyId], date);
  for (const part of [scopeRegion, 's3', 'aws4_request']) key = hmac(key, part);
  const expected = hmac(key, stringToSign).toString('hex');
  return expected === signature ? null : 'signature does not match';
}

// Checks the body against the hash the signature covers.
function bodyHashFault(req, body) {
  const declared = req.headers['x-amz-content-sha256'];
  if (!declared || !/^[0-9a-f]{64}$/.test(declared)) return null;
  return sha256(body) === declared ? null : 'body does not match x-amz-content-sha256';
}

const server = new S3rver({
  address: '127.0.0.1',
  port: Number(port),
  directory,
  silent: true,
  vhostBuckets: false,
  configureBuckets: [{ name: bucket }],
});
server.middleware.unshift(async (ctx, next) => {
  if (!ctx.headers.authorization) return next();
  let fault = signatureFault(ctx.req);
  if (!fault && ctx.method === 'PUT') {
    const chunks = [];
    for await (const chunk of ctx.req) chunks.push(chunk);
    const body = Buffer.concat(chunks);
    fault = bodyHashFault(ctx.req, body);
    // The server reads the body again from a stream of the same bytes.
    const { Readable } = require('stream');
    const replay = Readable.from([body]);
    replay.headers = ctx.req.headers;
    Object.defineProperty(ctx, 'req', { value: Object.assign(replay, {
      headers: ctx.req.headers, method: ctx.req.method, url: ctx.req.url }) });
  }
  if (!fault) return next();
  ctx.status = 403;
  ctx.type = 'application/xml';
  ctx.body = '<?xml version="1.0" encoding="UTF-8"?>\n<Error><Code>SignatureDoesNotMatch</Code>' +
    `<Message>${fault}</Message></Error>`;
});
server.run().then(() => process.stdout.write('ready\n'));
process.on('SIGTERM', () => server.close().then(() => process.exit(0)));
