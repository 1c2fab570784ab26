// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// A member of a presence channel on pusher-js: the station's counterpart
// that sends print requests as whispers, or a second receiver for the
// latency benchmark.
//
//   node member.mjs --port P --channel presence-user.7
//                   (--auth-url URL --token T | --sign-as USER_ID --secret S)
//                   [--key app-key]
//
// With --auth-url the channel is authorised by that endpoint (the service
// double), as the web app would; with --sign-as the script signs for itself
// as another user, which makes the server announce a member joining and
// leaving.
//
// Prints:  "member ready <socket_id>"          after each subscription succeeded
//          "received <event> <receivedAtMs> <json>"  for each whisper it receives
//          "whispered <n>"                      after a `whisper` command
// Commands on standard input, one a line:
//          whisper <json>       channel.trigger("client-print-game", json);
//                               a "sentAtMs" member is set to the send time
//          trigger <event> <json>  channel.trigger("client-<event>", json);
//          burst <n> <gapMs>    n whispers {seq, sentAtMs} with gapMs between
//          reconnect            say "reconnecting", then drop the connection and open a new one at once
//                               (so a test does not wait out pusher-js's own
//                               back-off after the server came back)
//          leave                unsubscribe and disconnect, then exit
import crypto from 'node:crypto';
import readline from 'node:readline';
import { performance } from 'node:perf_hooks';
import Pusher from 'pusher-js';

function option(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const port = Number(option('port', '6001'));
const key = option('key', 'app-key');
const channelName = option('channel', 'presence-user.7');
const authUrl = option('auth-url', null);
const token = option('token', null);
const signAs = option('sign-as', null);
const secret = option('secret', 'app-secret');

// Milliseconds on the wall clock with sub-millisecond precision, comparable
// across processes on one machine.
const nowMs = () => performance.timeOrigin + performance.now();

async function authorizeByEndpoint({ socketId, channelName: name }, callback) {
  try {
    const response = await fetch(authUrl, {
      method: 'POST',
      headers: {
        Authorization: `Bearer ${token}`,
        'content-type': 'application/x-www-form-urlencoded; charset=utf-8',
      },
      body: new URLSearchParams({ channel_name: name, socket_id: socketId }).toString(),
    });
    if (response.status !== 200) throw new Error(`auth status ${response.status}`);
    callback(null, await response.json());
  } catch (error) {
    callback(error, null);
  }
}

function authorizeAs({ socketId, channelName: name }, callback) {
  const channelData = JSON.stringify({ user_id: signAs, user_info: { name: `member ${signAs}` } });
  const signature = crypto.createHmac('sha256', secret).update(`${socketId}:${name}:${channelData}`).digest('hex');
  callback(null, { auth: `${key}:${signature}`, channel_data: channelData });
}

const pusher = new Pusher(key, {
  cluster: 'eu',
  wsHost: '127.0.0.1',
  wsPort: port,
  wssPort: port,
  forceTLS: false,
  enabledTransports: ['ws'],
  disableStats: true,
  channelAuthorization: { customHandler: signAs ? authorizeAs : authorizeByEndpoint },
});

const channel = pusher.subscribe(channelName);
channel.bind('pusher:subscription_succeeded', () => {
  console.log(`member ready ${pusher.connection.socket_id}`);
});
channel.bind('pusher:subscription_error', (error) => {
  console.log(`member subscription-error ${JSON.stringify(error)}`);
});
channel.bind('client-print-game', (data) => {
  console.log(`received client-print-game ${nowMs().toFixed(3)} ${JSON.stringify(data)}`);
});

let whispers = 0;
function whisper(data) {
  data.sentAtMs = nowMs();
  channel.trigger('client-print-game', data);
  whispers += 1;
}

const lines = readline.createInterface({ input: process.stdin });
lines.on('line', (line) => {
  const [command, ...rest] = line.trim().split(' ');
  if (command === 'whisper') {
    whisper(JSON.parse(rest.join(' ') || '{}'));
    console.log(`whispered ${whispers}`);
  } else if (command === 'burst') {
    const count = Number(rest[0]);
    const gapMs = Number(rest[1] ?? '5');
    let seq = 0;
    const next = () => {
      if (seq >= count) return console.log(`whispered ${whispers}`);
      whisper({ seq: seq++ });
      setTimeout(next, gapMs);
    };
    next();
  } else if (command === 'trigger') {
    // Any client event, as any tab of the account could send it.
    channel.trigger(`client-${rest[0]}`, JSON.parse(rest.slice(1).join(' ') || '{}'));
    console.log(`triggered ${rest[0]}`);
  } else if (command === 'reconnect') {
    // Said first, so that a reader skips any "member ready" of the old
    // connection (pusher-js may have rejoined on its own meanwhile).
    console.log('reconnecting');
    pusher.disconnect();
    pusher.connect();
  } else if (command === 'leave') {
    pusher.unsubscribe(channelName);
    pusher.disconnect();
    setTimeout(() => process.exit(0), 100);
  }
});
lines.on('close', () => {
  pusher.disconnect();
  process.exit(0);
});
