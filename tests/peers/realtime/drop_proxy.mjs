// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// A TCP relay in front of the real-time server that can cut every
// connection through it at once, as a server or a network would drop them,
// while it goes on accepting new ones; or stop carrying traffic on every
// connection, old and new, without closing any (no FIN, no RST), as a Wi-Fi
// drop or a NAT that forgot the connection looks from either end. It also
// counts the connections it accepted, which is how a benchmark counts a
// client's openings.
//
//   node drop_proxy.mjs --target PORT [--port 0]
//
// Prints "proxy ready <port>" once it listens.
// Commands on standard input, one a line:
//   drop     destroys every open connection; prints "dropped <n>"
//   count    prints "count <accepted so far>"
//   stall    stops forwarding in both directions, on open connections and
//            on any accepted from now on, closing none; what is sent
//            meanwhile is lost, as on a dead route; prints "stalled <n>"
//   stall-held  the same for the connections open now only; new ones are
//            carried as usual (a NAT that forgot the connections it had);
//            prints "stalled <n>"
//   resume   forwards again (a connection's own end still closes it);
//            prints "resumed <n>"
import net from 'node:net';
import readline from 'node:readline';

function option(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const target = Number(option('target', '6001'));
const open = new Set();
let accepted = 0;
let stalled = false;

// Each direction forwards only while the route carries traffic; bytes that
// arrive while it does not are dropped, not held back.
function forward(pair, from, to) {
  from.on('data', (chunk) => {
    if (!stalled && !pair.stalled) to.write(chunk);
  });
}

const server = net.createServer((client) => {
  accepted += 1;
  const upstream = net.connect(target, '127.0.0.1');
  const pair = { client, upstream };
  open.add(pair);
  const end = () => {
    open.delete(pair);
    client.destroy();
    upstream.destroy();
  };
  // While stalled, an end is not passed on either: the other side must not
  // learn of it, just as no FIN crosses a dead route.
  const endUnlessStalled = () => { if (!stalled && !pair.stalled) end(); };
  for (const socket of [client, upstream]) {
    socket.on('error', endUnlessStalled);
    socket.on('close', endUnlessStalled);
  }
  forward(pair, client, upstream);
  forward(pair, upstream, client);
});

server.listen(Number(option('port', '0')), '127.0.0.1', () => {
  console.log(`proxy ready ${server.address().port}`);
});

const lines = readline.createInterface({ input: process.stdin });
lines.on('line', (line) => {
  const command = line.trim();
  if (command === 'drop') {
    const n = open.size;
    for (const { client, upstream } of [...open]) {
      client.destroy();
      upstream.destroy();
    }
    open.clear();
    console.log(`dropped ${n}`);
  } else if (command === 'count') {
    console.log(`count ${accepted}`);
  } else if (command === 'stall') {
    stalled = true;
    console.log(`stalled ${open.size}`);
  } else if (command === 'stall-held') {
    for (const pair of open) pair.stalled = true;
    console.log(`stalled ${open.size}`);
  } else if (command === 'resume') {
    stalled = false;
    for (const pair of open) pair.stalled = false;
    // Ends that happened while stalled are passed on now.
    for (const pair of [...open]) {
      if (pair.client.destroyed || pair.upstream.destroyed) {
        open.delete(pair);
        pair.client.destroy();
        pair.upstream.destroy();
      }
    }
    console.log(`resumed ${open.size}`);
  }
});
lines.on('close', () => process.exit(0));
for (const signal of ['SIGTERM', 'SIGINT']) process.on(signal, () => process.exit(0));
