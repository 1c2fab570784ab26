// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// A stand-in for the Brindlecot web service, for tests and demos.
//
// Serves POST /api/login, GET /api/user and POST /api/broadcasting/auth for
// one account, records every request it receives exactly as it arrived, and
// lets a test replace the answer of any route (status, headers, raw body,
// redirect chains, delays, broken connections) through /__control/.
//
//   node server.mjs [--https] [--cert FILE --key FILE] [--host 127.0.0.1] [--port 0]
//                   [--email E] [--password P] [--token T] [--user-id N] [--user-name S]
//                   [--app-key K] [--app-secret S]
//
// Every option can also come from the environment (SERVICE_EMAIL,
// SERVICE_PASSWORD, SERVICE_TOKEN, SERVICE_USER_ID, SERVICE_USER_NAME,
// PUSHER_APP_KEY, PUSHER_APP_SECRET). Without --password the account gets a
// random password, printed nowhere: a test that wants to sign in passes one.
// With --https and no certificate, a self-signed one is made with openssl.
//
// Prints one line "service-double listening <url>" when ready.
//
// Control endpoints (never recorded):
//   GET  /__control/requests        the recorded requests, oldest first:
//        [{method, url, headers: [[name, value], ...], body (utf-8), bodyBase64}]
//   POST /__control/reset           forget requests and overrides
//   POST /__control/override        {route: "POST /api/login", ...answer} replaces
//        that route's answer; answer fields:
//          status, headers: [[name, value]...], contentType, body (text),
//          bodyBase64, json (any JSON value, sent as application/json),
//          delayMs, hang (never answer), destroy (drop the connection),
//          redirects: {count, status, then: answer}  (a chain of `count`
//          redirects through /__hop/..., then `then` or the route's own
//          answer), times (how many requests it applies to; default all)

import crypto from 'node:crypto';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';

function option(name, envName, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  if (i >= 0 && i + 1 < process.argv.length) return process.argv[i + 1];
  if (envName && process.env[envName] !== undefined) return process.env[envName];
  return fallback;
}
const flag = (name) => process.argv.includes(`--${name}`);

const config = {
  host: option('host', null, '127.0.0.1'),
  port: Number(option('port', null, '0')),
  https: flag('https'),
  email: option('email', 'SERVICE_EMAIL', 'demo@brindlecot.test'),
  password: option('password', 'SERVICE_PASSWORD', crypto.randomBytes(18).toString('base64url')),
  token: option('token', 'SERVICE_TOKEN', `1|${crypto.randomBytes(24).toString('hex')}`),
  userId: Number(option('user-id', 'SERVICE_USER_ID', '7')),
  userName: option('user-name', 'SERVICE_USER_NAME', 'Demo Station'),
  appKey: option('app-key', 'PUSHER_APP_KEY', 'app-key'),
  appSecret: option('app-secret', 'PUSHER_APP_SECRET', 'app-secret'),
};

const recorded = [];
const overrides = new Map(); // "METHOD /path" -> answer
const chains = new Map();    // chain id -> { route, answer, remaining, status }
let nextChain = 1;

function userObject() {
  return {
    id: config.userId,
    name: config.userName,
    email: config.email,
    email_verified_at: null,
    created_at: '2024-01-01T00:00:00.000000Z',
  };
}

function send(res, status, headers, body) {
  res.writeHead(status, headers);
  res.end(body);
}

function sendJson(res, status, value) {
  send(res, status, [['Content-Type', 'application/json']], JSON.stringify(value));
}

function bearer(req) {
  const m = /^Bearer (.*)$/.exec(req.headers.authorization ?? '');
  return m ? m[1] : null;
}

// The service's own behaviour for each route.
function serveDefault(req, res, body, route) {
  switch (route) {
    case 'POST /api/login': {
      let creds;
      try {
        creds = JSON.parse(body.toString('utf8'));
      } catch {
        return sendJson(res, 422, { message: 'The request body is not JSON.' });
      }
      // Like the real service's validation: both present and not empty.
      if (typeof creds?.email !== 'string' || typeof creds?.password !== 'string' || !creds.email || !creds.password)
        return sendJson(res, 422, { message: 'The email and password fields are required.' });
      if (creds.email === config.email && creds.password === config.password)
        return sendJson(res, 200, { token: config.token });
      return sendJson(res, 403, { message: 'Invalid credentials.' });
    }
    case 'GET /api/user':
      if (bearer(req) !== config.token) return sendJson(res, 401, { message: 'Unauthenticated.' });
      return sendJson(res, 200, userObject());
    case 'POST /api/broadcasting/auth':
      return serveChannelAuth(req, res, body);
    default:
      return sendJson(res, 404, { message: 'Not found.' });
  }
}

function serveChannelAuth(req, res, body) {
  if (bearer(req) !== config.token) return sendJson(res, 401, { message: 'Unauthenticated.' });
  const form = new URLSearchParams(body.toString('utf8'));
  const socketId = form.get('socket_id');
  const channel = form.get('channel_name');
  if (!socketId || !channel) return sendJson(res, 422, { message: 'socket_id and channel_name are required.' });
  const sign = (text) =>
    `${config.appKey}:${crypto.createHmac('sha256', config.appSecret).update(text).digest('hex')}`;
  const own = `user.${config.userId}`;
  if (channel === `presence-${own}`) {
    const channelData = JSON.stringify({ user_id: config.userId, user_info: { id: config.userId, name: config.userName } });
    return sendJson(res, 200, { auth: sign(`${socketId}:${channel}:${channelData}`), channel_data: channelData });
  }
  if (channel === `private-${own}`) return sendJson(res, 200, { auth: sign(`${socketId}:${channel}`) });
  return sendJson(res, 403, { message: 'This action is unauthorized.' });
}

// Writes an answer described by a test.
function serveAnswer(req, res, body, route, answer) {
  if (answer.destroy) return req.socket.destroy();
  if (answer.hang) return; // the client waits until it gives up
  const go = () => {
    if (answer.redirects && answer.redirects.count > 0) {
      const id = nextChain++;
      chains.set(id, { route, answer: answer.redirects.then, remaining: answer.redirects.count - 1, status: answer.redirects.status ?? 302 });
      return send(res, answer.redirects.status ?? 302, [['Location', `/__hop/${id}/${answer.redirects.count - 1}`]], '');
    }
    if (answer.status === undefined) return serveDefault(req, res, body, route);
    // Headers as [[name, value], ...] (order kept, repeats allowed) or {name: value}.
    const given = answer.headers ?? [];
    const headers = Array.isArray(given) ? [...given] : Object.entries(given);
    let payload = Buffer.alloc(0);
    if (answer.json !== undefined) {
      headers.unshift(['Content-Type', 'application/json']);
      payload = Buffer.from(JSON.stringify(answer.json), 'utf8');
    } else if (answer.bodyBase64 !== undefined) {
      payload = Buffer.from(answer.bodyBase64, 'base64');
    } else if (answer.body !== undefined) {
      payload = Buffer.from(answer.body, 'utf8');
    }
    if (answer.contentType !== undefined) headers.unshift(['Content-Type', answer.contentType]);
    send(res, answer.status, headers, payload);
  };
  if (answer.delayMs) setTimeout(go, answer.delayMs);
  else go();
}

// One step of a redirect chain started by an override.
function serveHop(req, res, body, id) {
  const chain = chains.get(id);
  if (!chain) return sendJson(res, 404, { message: 'Unknown redirect chain.' });
  if (chain.remaining > 0) {
    chain.remaining -= 1;
    return send(res, chain.status, [['Location', `/__hop/${id}/${chain.remaining}`]], '');
  }
  chains.delete(id);
  if (chain.answer) return serveAnswer(req, res, body, chain.route, chain.answer);
  // The route's own answer, as reached by the method the client now uses.
  return serveDefault(req, res, body, `${req.method} ${chain.route.split(' ')[1]}`);
}

function serveControl(req, res, body, pathname) {
  if (req.method === 'GET' && pathname === '/__control/requests') return sendJson(res, 200, recorded);
  if (req.method === 'POST' && pathname === '/__control/reset') {
    recorded.length = 0;
    overrides.clear();
    chains.clear();
    return sendJson(res, 200, { ok: true });
  }
  if (req.method === 'POST' && pathname === '/__control/override') {
    let wanted;
    try {
      wanted = JSON.parse(body.toString('utf8'));
    } catch (e) {
      return sendJson(res, 400, { message: `override is not JSON: ${e.message}` });
    }
    if (typeof wanted.route !== 'string') return sendJson(res, 400, { message: 'override needs a route' });
    const { route, ...answer } = wanted;
    overrides.set(route, answer);
    return sendJson(res, 200, { ok: true });
  }
  return sendJson(res, 404, { message: 'Unknown control request.' });
}

function handle(req, res) {
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', () => {
    try {
      dispatch(req, res, Buffer.concat(chunks));
    } catch (e) {
      // A broken override must not take the double down with it.
      process.stderr.write(`service-double: ${e.stack}\n`);
      if (!res.headersSent) sendJson(res, 500, { message: `service double failed: ${e.message}` });
    }
  });
}

function dispatch(req, res, body) {
  const pathname = new URL(req.url, 'http://double').pathname;
  if (pathname.startsWith('/__control/')) return serveControl(req, res, body, pathname);
  const headers = [];
  for (let i = 0; i < req.rawHeaders.length; i += 2) headers.push([req.rawHeaders[i], req.rawHeaders[i + 1]]);
  recorded.push({ method: req.method, url: req.url, headers, body: body.toString('utf8'), bodyBase64: body.toString('base64') });

  const hop = /^\/__hop\/(\d+)\/\d+$/.exec(pathname);
  if (hop) return serveHop(req, res, body, Number(hop[1]));
  const route = `${req.method} ${pathname}`;
  const answer = overrides.get(route);
  if (answer) {
    if (answer.times !== undefined && --answer.times <= 0) overrides.delete(route);
    return serveAnswer(req, res, body, route, answer);
  }
  return serveDefault(req, res, body, route);
}

function selfSignedCertificate() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'service-double-'));
  const key = path.join(dir, 'key.pem');
  const cert = path.join(dir, 'cert.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-keyout', key, '-out', cert, '-days', '1', '-subj', '/CN=localhost',
    '-addext', 'subjectAltName=DNS:localhost,IP:127.0.0.1'], { stdio: 'ignore' });
  return { key, cert, dir };
}

let server;
let scheme = 'http';
if (config.https) {
  let keyFile = option('key', null, null);
  let certFile = option('cert', null, null);
  if (!keyFile || !certFile) {
    const made = selfSignedCertificate();
    keyFile = made.key;
    certFile = made.cert;
    process.on('exit', () => fs.rmSync(made.dir, { recursive: true, force: true }));
  }
  server = https.createServer({ key: fs.readFileSync(keyFile), cert: fs.readFileSync(certFile) }, handle);
  scheme = 'https';
} else {
  server = http.createServer(handle);
}
// No server-side time limits: a test may hold a request open on purpose.
server.requestTimeout = 0;
server.headersTimeout = 0;

for (const signal of ['SIGTERM', 'SIGINT']) process.on(signal, () => process.exit(0));

server.listen(config.port, config.host, () => {
  const { port } = server.address();
  process.stdout.write(`service-double listening ${scheme}://${config.host}:${port}\n`);
});
