// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// Starts soketi, the Pusher-protocol server, in this very process, so that
// killing this process (even with SIGKILL) kills the server with it.
//
//   node soketi.mjs [--port P] [--metrics-port M] [--app-key K]
//
// Port 0 (the default) picks a free port; passing the same port again brings
// a restarted server back where clients expect it. Client events (whispers)
// are enabled for the default app (app-id / app-key / app-secret); --app-key
// gives that app another key, so a client with the usual one is refused
// (pusher:error 4001, then a close with 4001).
// Prints "soketi ready <port>" once it accepts connections.
import net from 'node:net';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

function option(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

let port = Number(option('port', '0'));
if (!port) port = await freePort();
let metricsPort = Number(option('metrics-port', '0'));
if (!metricsPort) metricsPort = await freePort();

Object.assign(process.env, {
  SOKETI_HOST: '127.0.0.1',
  SOKETI_PORT: String(port),
  SOKETI_METRICS_ENABLED: 'false',
  SOKETI_METRICS_SERVER_PORT: String(metricsPort),
  SOKETI_DEFAULT_APP_ENABLE_CLIENT_MESSAGES: 'true',
  SOKETI_SHUTDOWN_GRACE_PERIOD: '0',
  SOKETI_DEFAULT_APP_KEY: option('app-key', 'app-key'),
});

// soketi prints a banner when it is up; tell the test in one plain line.
const write = process.stdout.write.bind(process.stdout);
process.stdout.write = (chunk, ...rest) => {
  const result = write(chunk, ...rest);
  if (String(chunk).includes('The Websockets server is available')) write(`soketi ready ${port}\n`);
  return result;
};

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '..', 'package.json'));
process.argv = [process.argv[0], 'soketi', 'start'];
require('@soketi/soketi/dist/cli');
