// A TCP relay in front of the real-time server that can cut every
// connection through it at once, as a server or a network would drop them,
// while it goes on accepting new ones. It also counts the connections it
// accepted, which is how a benchmark counts a client's openings.
//
//   node drop_proxy.mjs --target PORT [--port 0]
//
// Prints "proxy ready <port>" once it listens.
// Commands on standard input, one a line:
//   drop     destroys every open connection; prints "dropped <n>"
//   count    prints "count <accepted so far>"
import net from 'node:net';
import readline from 'node:readline';

function option(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const target = Number(option('target', '6001'));
const open = new Set();
let accepted = 0;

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
  client.on('error', end);
  upstream.on('error', end);
  client.on('close', end);
  upstream.on('close', end);
  client.pipe(upstream);
  upstream.pipe(client);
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
  }
});
lines.on('close', () => process.exit(0));
for (const signal of ['SIGTERM', 'SIGINT']) process.on(signal, () => process.exit(0));
