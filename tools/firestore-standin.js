#!/usr/bin/env node
// A small in-memory document store that answers the part of the Firestore REST API Mensurio
// uses (GET and PATCH of users/{uid}, and DELETE, which the rules refuse), with the same rules
// as deploy/firestore.rules.
// It trusts ID tokens from the local Authentication emulator, which are unsigned. Tests can
// make it slow, failing or silent through /__standin/faults.
//
//   node tools/firestore-standin.js [port]      (or MENSURIO_FIRESTORE_PORT; default 8080;
//                                                 0 picks a free port, printed on start)
'use strict';

const http = require('node:http');

const HOST = '127.0.0.1'; // never reachable from another machine
const MAX_BODY_BYTES = 1024 * 1024; // a Firestore document is at most 1 MiB
const OWNER_TOKEN = 'owner'; // the emulators' admin bypass
const DOCUMENTS_PREFIX = /^\/v1\/projects\/([^/]+)\/databases\/([^/]+)\/documents(?:\/(.*))?$/;
const CLEAR_PATH = /^\/emulator\/v1\/projects\/([^/]+)\/databases\/([^/]+)\/documents\/?$/;
const USER_FIELDS = ['id', 'email', 'username', 'createdAt'];
// The same pattern as in deploy/firestore.rules, where matches() matches the whole string.
const CREATED_AT = new RegExp('^(?:[0-9]{4}-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])T([01][0-9]|2[0-3])'
    + ':[0-5][0-9]:[0-5][0-9][.][0-9]{3}([0-9]{3})?Z)$');

const STATUS_NAMES = {
    400: 'INVALID_ARGUMENT', 401: 'UNAUTHENTICATED', 403: 'PERMISSION_DENIED',
    404: 'NOT_FOUND', 409: 'ABORTED', 429: 'RESOURCE_EXHAUSTED', 499: 'CANCELLED',
    500: 'INTERNAL', 501: 'UNIMPLEMENTED', 503: 'UNAVAILABLE', 504: 'DEADLINE_EXCEEDED',
};
const INT64_MIN = -(2n ** 63n);
const INT64_MAX = 2n ** 63n - 1n;
const isString = (v) => typeof v === 'string';
const isNumericString = (v) => isString(v) && v.trim() !== '' && Number.isFinite(Number(v));
// The JSON forms Firestore accepts for each scalar kind; doubles may also arrive as strings.
const SCALAR_KINDS = {
    nullValue: (v) => v === null || v === 'NULL_VALUE',
    booleanValue: (v) => typeof v === 'boolean',
    doubleValue: (v) => typeof v === 'number' || ['NaN', 'Infinity', '-Infinity'].includes(v) || isNumericString(v),
    stringValue: isString,
    timestampValue: isString,
    bytesValue: isString,
    referenceValue: isString,
    geoPointValue: (v) => v !== null && typeof v === 'object',
};

const projects = new Map(); // project id -> Map(JSON of path segments -> stored document)
let faults = {};
let lastTimeMicros = 0n;

class ApiError extends Error {
    constructor(code, message) {
        super(message);
        this.code = code;
    }
}

function sendJson(res, code, body) {
    const text = JSON.stringify(body);
    res.writeHead(code, {
        'Content-Type': 'application/json; charset=UTF-8',
        'Content-Length': Buffer.byteLength(text),
    });
    res.end(text);
}

function sendError(res, code, message) {
    sendJson(res, code, { error: { code, message, status: STATUS_NAMES[code] || 'UNKNOWN' } });
}

// Strictly increasing, so two writes in the same millisecond still get distinct update times.
function timestampNow() {
    let micros = BigInt(Math.round((performance.timeOrigin + performance.now()) * 1000));
    if (micros <= lastTimeMicros) micros = lastTimeMicros + 1n;
    lastTimeMicros = micros;
    const seconds = new Date(Number(micros / 1000000n) * 1000).toISOString().slice(0, 19);
    return `${seconds}.${String(micros % 1000000n).padStart(6, '0')}Z`;
}

// Each segment is decoded on its own, so "%2F" stays inside one id instead of splitting it.
function decodeSegment(segment) {
    try {
        return decodeURIComponent(segment);
    } catch {
        throw new ApiError(400, 'Invalid percent-encoding in the request path.');
    }
}

function readBody(req) {
    return new Promise((resolve, reject) => {
        const chunks = [];
        let size = 0;
        req.on('data', (chunk) => {
            size += chunk.length;
            // Past the limit the rest is read and thrown away, so the 400 still reaches the client.
            if (size > MAX_BODY_BYTES) reject(new ApiError(400, 'Request payload size exceeds the limit.'));
            else chunks.push(chunk);
        });
        req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
        req.on('error', reject);
    });
}

async function readJsonObject(req) {
    const text = await readBody(req);
    let body;
    try {
        body = text.trim() === '' ? {} : JSON.parse(text);
    } catch {
        throw new ApiError(400, 'Invalid JSON payload received.');
    }
    if (body === null || typeof body !== 'object' || Array.isArray(body)) {
        throw new ApiError(400, 'Invalid JSON payload received. Expected an object.');
    }
    return body;
}

// Rejects what Firestore itself would reject, so a client encoding mistake shows up here
// rather than against the real service, and answers in Firestore's own forms: integers as
// strings, doubles as numbers, and empty maps and arrays without their "fields" or "values".
function normaliseValue(value, where) {
    const kinds = value !== null && typeof value === 'object' ? Object.keys(value) : [];
    const [kind] = kinds;
    const inner = kinds.length === 1 ? value[kind] : undefined;
    const invalid = () => new ApiError(400, `Invalid value at '${where}': ${JSON.stringify(value)}`);
    if (kinds.length !== 1) throw invalid();
    switch (kind) {
    case 'integerValue': {
        if (!/^-?\d+$/.test(String(inner))) throw invalid();
        const number = BigInt(inner);
        if (number < INT64_MIN || number > INT64_MAX) throw invalid();
        return { integerValue: String(number) };
    }
    case 'doubleValue':
        if (!SCALAR_KINDS.doubleValue(inner)) throw invalid();
        return { doubleValue: isNumericString(inner) ? Number(inner) : inner };
    case 'mapValue': {
        const fields = normaliseFields(inner && inner.fields, `${where}.map_value`);
        return { mapValue: Object.keys(fields).length ? { fields } : {} };
    }
    case 'arrayValue': {
        const values = (inner && inner.values) || [];
        if (!Array.isArray(values)) throw invalid();
        const normalised = values.map((v, i) => normaliseValue(v, `${where}.array_value.values[${i}]`));
        return { arrayValue: normalised.length ? { values: normalised } : {} };
    }
    default:
        if (!SCALAR_KINDS[kind] || !SCALAR_KINDS[kind](inner)) throw invalid();
        return { [kind]: kind === 'nullValue' ? null : inner };
    }
}

function normaliseFields(fields, where) {
    if (fields === undefined) return {};
    if (fields === null || typeof fields !== 'object' || Array.isArray(fields)) {
        throw new ApiError(400, `Invalid value at '${where}.fields': expected an object.`);
    }
    // Without a prototype, a field named "__proto__" stays a field the rules can see.
    const result = Object.create(null);
    for (const [name, value] of Object.entries(fields)) {
        result[name] = normaliseValue(value, `${where}.fields[${JSON.stringify(name)}].value`);
    }
    return result;
}

function decodeBase64UrlJson(part) {
    return JSON.parse(Buffer.from(part, 'base64url').toString('utf8'));
}

// The caller's identity: null without a header, 'owner' for the admin bypass, else the uid of a
// valid emulator ID token. The token itself is never logged nor echoed in an answer.
function authenticate(req, project) {
    const header = req.headers.authorization;
    if (header === undefined) return null;
    const match = /^Bearer\s+(\S+)\s*$/i.exec(header);
    if (!match) throw new ApiError(401, 'Request had invalid authentication credentials: expected a Bearer token.');
    const token = match[1];
    if (token === OWNER_TOKEN) return OWNER_TOKEN;

    const invalid = (why) => new ApiError(401, `Request had invalid authentication credentials: ${why}.`);
    const parts = token.split('.');
    if (parts.length !== 3) throw invalid('the ID token is not a JWT');
    let jwtHeader, payload;
    try {
        jwtHeader = decodeBase64UrlJson(parts[0]);
        payload = decodeBase64UrlJson(parts[1]);
    } catch {
        throw invalid('the ID token is not a JWT');
    }
    // The emulator signs nothing; a signed token comes from somewhere this stand-in cannot check.
    if (jwtHeader.alg !== 'none' || parts[2] !== '') throw invalid('the ID token was not issued by the emulator');
    if (payload.iss !== `https://securetoken.google.com/${project}`) throw invalid('the ID token has the wrong issuer');
    if (payload.aud !== project) throw invalid('the ID token has the wrong audience');
    if (typeof payload.exp !== 'number' || payload.exp * 1000 <= Date.now()) throw invalid('the ID token has expired');
    if (typeof payload.sub !== 'string' || payload.sub === '') throw invalid('the ID token has no subject');
    if (payload.user_id !== undefined && payload.user_id !== payload.sub) throw invalid('the ID token is inconsistent');
    return payload.sub;
}

function isOwner(caller, segments) {
    return caller !== null && segments.length === 2 && segments[0] === 'users' && segments[1] === caller;
}

// The text of a string field; undefined for a missing field or one of another kind, for which
// `is string` is false in the rules.
function stringField(fields, name) {
    const value = Object.hasOwn(fields, name) ? fields[name] : undefined;
    return value !== undefined && isString(value.stringValue) ? value.stringValue : undefined;
}

// size() in the rules counts characters, not UTF-16 code units.
const characters = (text) => [...text].length;
const sizeWithin = (text, least, most) => isString(text) && characters(text) >= least && characters(text) <= most;

// isUserDocument in deploy/firestore.rules, on the normalised fields of the incoming document.
function isUserDocument(fields, caller) {
    const names = Object.keys(fields);
    const createdAt = stringField(fields, 'createdAt');
    return USER_FIELDS.every((name) => names.includes(name))
        && names.every((name) => USER_FIELDS.includes(name))
        && stringField(fields, 'id') === caller
        && sizeWithin(stringField(fields, 'email'), 3, 320)
        && sizeWithin(stringField(fields, 'username'), 1, 320)
        && isString(createdAt) && CREATED_AT.test(createdAt);
}

// deploy/firestore.rules, rule for rule. Each gets the caller's uid, the document's path
// segments, and for writes the incoming fields and the stored ones (null before a create).
// A path outside users/{uid} fails isOwner, so everything else stays closed.
const RULES = {
    read: ({ caller, segments }) => isOwner(caller, segments),
    create: ({ caller, segments, incoming }) => isOwner(caller, segments) && isUserDocument(incoming, caller),
    update: ({ caller, segments, incoming, stored }) => isOwner(caller, segments)
        && isUserDocument(incoming, caller)
        && stringField(incoming, 'createdAt') === stringField(stored, 'createdAt'),
    delete: () => false,
};

// The emulators' admin bypass skips every rule; anyone else is held to them.
function mayAccess(caller, operation, request) {
    return caller === OWNER_TOKEN || RULES[operation]({ caller, ...request });
}

function refuseUnless(allowed) {
    if (!allowed) throw new ApiError(403, 'Missing or insufficient permissions.');
}

function documentStore(project) {
    if (!projects.has(project)) projects.set(project, new Map());
    return projects.get(project);
}

async function handleDocument(req, res, match) {
    const project = decodeSegment(match[1]);
    const database = decodeSegment(match[2]);
    const segments = match[3] ? match[3].split('/').map(decodeSegment) : [];
    if (database !== '(default)') throw new ApiError(404, `Database "${database}" not found.`);
    if (!['GET', 'PATCH', 'DELETE'].includes(req.method)) {
        throw new ApiError(501, `Method ${req.method} is not supported here; only GET, PATCH and DELETE of documents.`);
    }
    if (segments.length === 0 || segments.length % 2 !== 0 || segments.includes('')) {
        throw new ApiError(400, 'The path must name a document: {collection}/{documentId}.');
    }
    const caller = authenticate(req, project);

    const name = `projects/${project}/databases/(default)/documents/${segments.join('/')}`;
    const store = documentStore(project);
    const key = JSON.stringify(segments);
    if (req.method === 'GET') {
        // Refused before the look-up, so a stranger cannot learn whether the document exists.
        refuseUnless(mayAccess(caller, 'read', { segments }));
        const stored = store.get(key);
        if (!stored) throw new ApiError(404, `Document "${name}" not found.`);
        return sendJson(res, 200, stored);
    }
    if (req.method === 'DELETE') {
        // Deleting a missing document succeeds, as in Firestore: the end state is the same.
        refuseUnless(mayAccess(caller, 'delete', { segments }));
        store.delete(key);
        return sendJson(res, 200, {});
    }
    // Firestore rejects a malformed body before it looks at the rules, so it is read first.
    const body = await readJsonObject(req);
    const fields = normaliseFields(body.fields, 'document');
    const previous = store.get(key);
    // A PATCH without an update mask creates a missing document and replaces an existing one.
    refuseUnless(mayAccess(caller, previous ? 'update' : 'create',
        { segments, incoming: fields, stored: previous ? previous.fields || {} : null }));
    const now = timestampNow();
    // Firestore leaves "fields" out of a document that has none.
    const stored = { name, ...(Object.keys(fields).length ? { fields } : {}),
        createTime: previous ? previous.createTime : now, updateTime: now };
    store.set(key, stored);
    return sendJson(res, 200, stored);
}

async function handleFaults(req, res) {
    if (req.method === 'GET') return sendJson(res, 200, faults);
    if (req.method === 'DELETE') {
        faults = {};
        return sendJson(res, 200, faults);
    }
    if (req.method !== 'PUT') throw new ApiError(501, 'Use GET, PUT or DELETE on /__standin/faults.');
    const body = await readJsonObject(req);
    const next = {};
    for (const [key, value] of Object.entries(body)) {
        if (key === 'delayMs' && Number.isInteger(value) && value >= 0) next.delayMs = value;
        else if (key === 'status' && Number.isInteger(value) && value >= 400 && value <= 599) next.status = value;
        else if (key === 'drop' && typeof value === 'boolean') next.drop = value;
        else throw new ApiError(400, `Invalid fault "${key}": use delayMs (ms >= 0), status (400-599) or drop (boolean).`);
    }
    faults = next;
    return sendJson(res, 200, faults);
}

// Delay first, then drop or fail: a combination reads as "hangs for a while, then breaks".
// Returns false when the request was answered (or dropped) by a fault.
async function applyFaults(req, res) {
    const active = faults;
    if (active.delayMs) {
        await new Promise((resolve) => {
            const timer = setTimeout(resolve, active.delayMs);
            res.on('close', () => { clearTimeout(timer); resolve(); });
        });
        if (res.destroyed || req.socket.destroyed) return false;
    }
    if (active.drop) {
        req.socket.destroy();
        return false;
    }
    if (active.status) {
        sendError(res, active.status, `Injected fault: the service answers ${active.status}.`);
        return false;
    }
    return true;
}

async function route(req, res) {
    const path = req.url.split(/[?#]/)[0];
    if (path === '/') {
        if (req.method !== 'GET') throw new ApiError(501, 'Only GET / is supported.');
        res.writeHead(200, { 'Content-Type': 'text/plain' });
        return res.end('Ok');
    }
    if (path === '/__standin/faults') return handleFaults(req, res);
    const clear = CLEAR_PATH.exec(path);
    if (clear) {
        if (req.method !== 'DELETE') throw new ApiError(501, 'Only DELETE clears the documents.');
        projects.delete(decodeSegment(clear[1]));
        return sendJson(res, 200, {});
    }
    const documentPath = DOCUMENTS_PREFIX.exec(path);
    if (!documentPath) throw new ApiError(404, `No such resource: ${path}`);
    if (!(await applyFaults(req, res))) return undefined;
    return handleDocument(req, res, documentPath);
}

function logRequest(req, res, started) {
    // The path only: headers hold the token, and the query string may hold an API key.
    const path = (req.url || '').split('?')[0];
    const outcome = res.writableFinished ? res.statusCode : 'closed without an answer';
    console.log(`${new Date().toISOString()} ${req.method} ${path} ${outcome} ${Date.now() - started}ms`);
}

function createServer() {
    return http.createServer((req, res) => {
        const started = Date.now();
        res.on('close', () => logRequest(req, res, started));
        route(req, res).catch((error) => {
            if (res.headersSent || res.destroyed) return;
            if (error instanceof ApiError) return sendError(res, error.code, error.message);
            console.error(error);
            return sendError(res, 500, 'Internal error in the stand-in.');
        });
    });
}

function portFromArguments() {
    const text = process.argv[2] !== undefined ? process.argv[2]
        : process.env.MENSURIO_FIRESTORE_PORT !== undefined ? process.env.MENSURIO_FIRESTORE_PORT : '8080';
    const port = Number(text);
    if (!/^\d+$/.test(text) || port > 65535) {
        console.error(`firestore-standin: not a port number: "${text}"`);
        process.exit(2);
    }
    return port;
}

function main() {
    const server = createServer();
    server.on('error', (error) => {
        console.error(`firestore-standin: ${error.message}`);
        process.exit(1);
    });
    server.listen(portFromArguments(), HOST, () => {
        console.log(`firestore-standin listening on http://${HOST}:${server.address().port}`);
    });
    const stop = () => {
        server.close(() => process.exit(0));
        server.closeAllConnections(); // delayed requests must not keep it alive
    };
    process.on('SIGTERM', stop);
    process.on('SIGINT', stop);
}

main();
