#!/usr/bin/python3
"""A server that answers each request in one bad way, over HTTP/1.1 in plain text or over TLS,
or over HTTP/2 over TLS, for the tests and benchmarks of the app's HTTP client. The last segment
of the request's path names the fault (see FAULTS); a fault that a protocol cannot speak is
answered with 404.

It is also the tests' proxy, which refuses in one bad way (see PROXY_FAULTS) whatever it is asked,
and their name server, which never answers.

Usage: fault_server.py [--pki FOLDER] LISTENER...
  LISTENER   NAME=PROTOCOL[:SETUP], where PROTOCOL is http1, http1-tls or h2 and SETUP one of
             test_pki.py's certificates (good by default), read from the --pki folder, or tls1.1
             (the good certificate, and no TLS newer than 1.1); or NAME=proxy:FAULT; or
             NAME=dns:ADDRESS, a name server on UDP port 53 of that address

Once every listener is up, it prints one JSON line with the port of each, by name; then, for
each connection that ends, a JSON line with what it came to:
  {"listener": NAME, "port": PORT, "fault": FAULT or null, "requests": N, "sent": BYTES,
   "ended": TEXT}
It runs until its standard input closes.
"""

import json
import socket
import ssl
import struct
import sys
import threading
import time
import zlib

import h2.config
import h2.connection
import h2.events
import h2.exceptions

MIB = 1 << 20
FILLER = b" " * (64 << 10)  # a block of a JSON-looking body
DOCUMENT = json.dumps({"kind": "fault_server#ok", "localId": "u1"}).encode()
HUGE = 64 * MIB  # the size of the one huge header
OVERSIZED = 100 * MIB

# One line of output at a time, from every connection's thread.
output_lock = threading.Lock()


def report(record):
    with output_lock:
        sys.stdout.write(json.dumps(record) + "\n")
        sys.stdout.flush()


class Gone(Exception):
    """The client closed or reset the connection."""


class Connection:
    """One accepted connection, counting what it sends."""

    def __init__(self, sock):
        self.sock = sock
        self.sent = 0

    def send(self, data):
        try:
            self.sock.sendall(data)
        except (OSError, ssl.SSLError) as error:
            raise Gone(str(error)) from error
        self.sent += len(data)

    def receive(self):
        try:
            data = self.sock.recv(65536)
        except (OSError, ssl.SSLError) as error:
            raise Gone(str(error)) from error
        if not data:
            raise Gone("closed by the client")
        return data

    def wait_until_gone(self):
        while True:
            self.receive()

    def reset(self):
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.sock.close()
        raise Gone("reset by the server")


def make_gzip_bomb():
    """A gzip body of 1 GiB of zeros in some 1 MiB. A block of zeros ended by a full flush packs
    to the same bytes each time, so one is packed and repeated: a fraction of a second, where
    packing the whole GiB takes seconds."""
    block = bytes(MIB)
    packer = zlib.compressobj(9, zlib.DEFLATED, 31)
    first = packer.compress(block) + packer.flush(zlib.Z_FULL_FLUSH)
    repeated = packer.compress(block) + packer.flush(zlib.Z_FULL_FLUSH)
    crc = 0
    for _ in range(1024):
        crc = zlib.crc32(block, crc)
    last_empty_block = b"\x03\x00"
    return first + repeated * 1023 + last_empty_block + struct.pack("<II", crc, (1024 * MIB) % 2**32)


GZIP_BOMB = make_gzip_bomb()

# gzip's header, then a block of a type that does not exist.
BAD_GZIP = bytes.fromhex("1f8b08000000000000ff07") + DOCUMENT

# Header fields of 1 KiB, 56 KiB in all: the head of an answer without a body, large but within
# the client's bound of 64 KiB.
BIG_HEADERS = [(f"x-filler-{i:02}", "b" * 1000) for i in range(56)]


# --- HTTP/1.1


def read_request(connection, pending=b""):
    """The fault a request names, once its head and body are in; None once the client goes."""
    while b"\r\n\r\n" not in pending:
        pending += connection.receive()
    head, _, body = pending.partition(b"\r\n\r\n")
    lines = head.split(b"\r\n")
    length = 0
    for line in lines[1:]:
        field, _, value = line.partition(b":")
        if field.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(body) < length:
        body += connection.receive()
    path = lines[0].split(b" ")[1].split(b"?")[0]
    return path.rstrip(b"/").split(b"/")[-1].decode(errors="replace")


def status_line(status=200, reason="OK"):
    return f"HTTP/1.1 {status} {reason}\r\n".encode()


def whole(body, content_type=b"application/json", extra=b""):
    return (
        status_line()
        + b"Content-Type: "
        + content_type
        + b"\r\nContent-Length: "
        + str(len(body)).encode()
        + b"\r\n"
        + extra
        + b"\r\n"
        + body
    )


def stream_forever(connection, block):
    while True:
        connection.send(block)


def http1_fault(connection, fault, scheme):
    """Answers one HTTP/1.1 request in the named way."""
    if fault == "ok":
        connection.send(whole(DOCUMENT))
    elif fault == "silence":
        connection.wait_until_gone()
    elif fault == "reset":
        connection.reset()
    elif fault == "redirect":
        connection.send(
            status_line(307, "Temporary Redirect")
            + f"Location: {scheme}://elsewhere.example/\r\nContent-Length: 0\r\n\r\n".encode()
        )
    elif fault == "huge-header":
        connection.send(status_line() + b"X-Filler: ")
        for _ in range(HUGE // len(FILLER)):
            connection.send(FILLER.replace(b" ", b"a"))
        connection.send(b"\r\nContent-Length: 0\r\n\r\n")
    elif fault == "header-flood":
        connection.send(status_line())
        line = b"X-Filler: " + b"a" * 100 + b"\r\n"
        stream_forever(connection, line * 1000)
    elif fault == "huge-chunk":
        connection.send(
            status_line() + b"Transfer-Encoding: chunked\r\n\r\nffffffffffff\r\n"
        )
        stream_forever(connection, FILLER)
    elif fault == "chunk-extension":
        # A chunk's size line whose extension never ends: bytes that are never body.
        connection.send(status_line() + b"Transfer-Encoding: chunked\r\n\r\n10;ext=")
        stream_forever(connection, FILLER.replace(b" ", b"a"))
    elif fault == "big-headers":
        fields = b"".join(f"{name}: {value}\r\n".encode() for name, value in BIG_HEADERS)
        connection.send(whole(b"", extra=fields))
    elif fault == "endless-body":
        connection.send(status_line() + b"Transfer-Encoding: chunked\r\n\r\n")
        stream_forever(connection, b"%x\r\n" % len(FILLER) + FILLER + b"\r\n")
    elif fault == "huge-length":
        connection.send(status_line() + b"Content-Length: 107374182400\r\n\r\n")
        stream_forever(connection, FILLER)
    elif fault == "oversized":
        connection.send(status_line() + b"Content-Length: %d\r\n\r\n" % OVERSIZED)
        for _ in range(OVERSIZED // len(FILLER)):
            connection.send(FILLER)
    elif fault == "gzip-bomb":
        connection.send(whole(GZIP_BOMB, extra=b"Content-Encoding: gzip\r\n"))
    elif fault == "bad-gzip":
        connection.send(whole(BAD_GZIP, extra=b"Content-Encoding: gzip\r\n"))
    elif fault == "cut-short":
        answer = whole(DOCUMENT)
        connection.send(answer[: len(answer) - len(DOCUMENT) // 2])
        return "closed mid-answer"
    elif fault == "drip":
        answer = whole(DOCUMENT)
        for i in range(len(answer)):
            connection.send(answer[i : i + 1])
            time.sleep(0.1)
    else:
        connection.send(
            status_line(404, "Not Found") + b"Content-Length: 0\r\nConnection: close\r\n\r\n"
        )
        return "not a fault of this protocol"
    return "answered"


def serve_http1(connection, scheme, record):
    # Good answers keep the connection, as a server does; a fault ends it.
    while True:
        record["fault"] = read_request(connection)
        record["requests"] += 1
        ended = http1_fault(connection, record["fault"], scheme)
        if record["fault"] != "ok":
            return ended


# --- HTTP/2

FRAME_DATA, FRAME_HEADERS, FRAME_PRIORITY, FRAME_RST_STREAM = 0x0, 0x1, 0x2, 0x3
FRAME_SETTINGS, FRAME_PING, FRAME_GOAWAY, FRAME_WINDOW_UPDATE = 0x4, 0x6, 0x7, 0x8
FRAME_CONTINUATION, FRAME_UNKNOWN = 0x9, 0xFA
END_STREAM, END_HEADERS, PADDED = 0x1, 0x4, 0x8
STATUS_200 = b"\x88"  # ":status: 200" from HPACK's static table


def frame(kind, flags, stream_id, payload=b""):
    return struct.pack(">I", len(payload))[1:] + bytes([kind, flags]) + struct.pack(">I", stream_id) + payload


def hpack_length(length, first=0x00):
    """HPACK's integer with a 7-bit prefix, for a string's length (no Huffman coding)."""
    if length < 127:
        return bytes([first | length])
    out = bytearray([first | 127])
    length -= 127
    while length >= 128:
        out.append((length & 0x7F) | 0x80)
        length >>= 7
    out.append(length)
    return bytes(out)


def literal(name, value_length):
    """The start of a header field that is not indexed, up to its value."""
    return b"\x00" + hpack_length(len(name)) + name + hpack_length(value_length)


class Http2:
    """The server's side of one HTTP/2 connection: h2 reads the client, and either h2 or raw
    frames answer it, the raw ones for what h2 would never send."""

    def __init__(self, connection):
        self.connection = connection
        config = h2.config.H2Configuration(client_side=False, header_encoding="utf-8")
        self.h2 = h2.connection.H2Connection(config=config)
        self.h2.initiate_connection()
        self.flush()

    def flush(self):
        data = self.h2.data_to_send()
        if data:
            self.connection.send(data)

    def next_request(self):
        """The stream and the fault of the next request."""
        while True:
            for event in self.h2.receive_data(self.connection.receive()):
                if isinstance(event, h2.events.RequestReceived):
                    path = dict(event.headers)[":path"].split("?")[0]
                    self.flush()
                    return event.stream_id, path.rstrip("/").split("/")[-1]
            self.flush()

    def respond(self, stream_id, headers, end_stream=False):
        self.h2.send_headers(stream_id, [(":status", "200")] + headers, end_stream=end_stream)
        self.flush()

    def send_data(self, stream_id, data, end_stream=False):
        """Sends as the client's flow-control windows let it, reading their updates."""
        while data:
            window = min(self.h2.local_flow_control_window(stream_id), self.h2.max_outbound_frame_size)
            if window <= 0:
                self.h2.receive_data(self.connection.receive())
                continue
            self.h2.send_data(stream_id, data[:window])
            data = data[window:]
            self.flush()
        if end_stream:
            self.h2.end_stream(stream_id)
            self.flush()


def serve_h2(connection, scheme, record):
    server = Http2(connection)
    # Good answers keep the connection, as a server does; a fault ends it.
    while True:
        stream, fault = server.next_request()
        record["fault"] = fault
        record["requests"] += 1
        if fault != "ok":
            return h2_fault(server, connection, stream, fault, scheme)
        server.respond(stream, JSON_TYPE + [("content-length", str(len(DOCUMENT)))])
        server.send_data(stream, DOCUMENT, end_stream=True)


JSON_TYPE = [("content-type", "application/json")]

# Frames that a peer may send at any rate and that bring a stream nothing, by the fault's name.
EMPTY_FRAMES = {
    "empty-data": lambda stream: frame(FRAME_DATA, 0, stream),
    "padded-data": lambda stream: frame(FRAME_DATA, PADDED, stream, b"\x20" + bytes(32)),
    "unknown-frames": lambda stream: frame(FRAME_UNKNOWN, 0, stream, bytes(8)),
    "window-update-flood": lambda stream: frame(FRAME_WINDOW_UPDATE, 0, 0, struct.pack(">I", 1)),
    "priority-flood": lambda stream: frame(FRAME_PRIORITY, 0, stream, struct.pack(">IB", 0, 15)),
}


def h2_fault(server, connection, stream, fault, scheme):
    """Answers one HTTP/2 request in the named way."""
    json_type = JSON_TYPE
    if fault == "silence":
        connection.wait_until_gone()
    elif fault == "reset":
        connection.reset()
    elif fault == "redirect":
        server.h2.send_headers(
            stream, [(":status", "307"), ("location", f"{scheme}://elsewhere.example/")], end_stream=True
        )
        server.flush()
        connection.wait_until_gone()
    elif fault == "huge-header":
        # One header field whose value goes on over CONTINUATION frames, 16 KiB each.
        connection.send(frame(FRAME_HEADERS, 0, stream, STATUS_200 + literal(b"x-filler", HUGE)))
        block = frame(FRAME_CONTINUATION, 0, stream, b"a" * 16384)
        for _ in range(HUGE // 16384 - 1):
            connection.send(block)
        connection.send(frame(FRAME_CONTINUATION, END_HEADERS, stream, b"a" * 16384))
        connection.wait_until_gone()
    elif fault == "header-flood":
        # CONTINUATION frames of small fields that never end the header block.
        connection.send(frame(FRAME_HEADERS, 0, stream, STATUS_200))
        field = literal(b"x-filler", 100) + b"a" * 100
        block = frame(FRAME_CONTINUATION, 0, stream, field * 150) * 64
        stream_forever(connection, block)
    elif fault in ("settings-flood", "ping-flood"):
        # Frames that each want an acknowledgement, while this side never reads one.
        one = frame(FRAME_SETTINGS, 0, 0) if fault == "settings-flood" else frame(FRAME_PING, 0, 0, bytes(8))
        stream_forever(connection, one * 4096)
    elif fault in EMPTY_FRAMES:
        # Once the answer's head is out, frames that carry nothing of it, without end.
        server.respond(stream, json_type)
        stream_forever(connection, EMPTY_FRAMES[fault](stream) * 4096)
    elif fault == "big-headers":
        # The head alone, which ends the stream: nothing after it moves curl on.
        server.respond(stream, json_type + BIG_HEADERS, end_stream=True)
        connection.wait_until_gone()
    elif fault == "endless-body":
        server.respond(stream, json_type)
        while True:
            server.send_data(stream, FILLER)
    elif fault == "huge-length":
        server.respond(stream, json_type + [("content-length", "107374182400")])
        while True:
            server.send_data(stream, FILLER)
    elif fault == "oversized":
        server.respond(stream, json_type + [("content-length", str(OVERSIZED))])
        for _ in range(OVERSIZED // len(FILLER)):
            server.send_data(stream, FILLER)
        server.h2.end_stream(stream)
        server.flush()
        connection.wait_until_gone()
    elif fault in ("gzip-bomb", "bad-gzip"):
        body = GZIP_BOMB if fault == "gzip-bomb" else BAD_GZIP
        server.respond(
            stream, json_type + [("content-encoding", "gzip"), ("content-length", str(len(body)))]
        )
        server.send_data(stream, body, end_stream=True)
        connection.wait_until_gone()
    elif fault == "cut-short":
        # Half the body, then the stream is reset.
        server.respond(stream, json_type + [("content-length", str(len(DOCUMENT)))])
        server.send_data(stream, DOCUMENT[: len(DOCUMENT) // 2])
        connection.send(frame(FRAME_RST_STREAM, 0, stream, struct.pack(">I", 2)))
        connection.wait_until_gone()
    elif fault == "goaway":
        # Half the body, then the connection goes away with an error.
        server.respond(stream, json_type + [("content-length", str(len(DOCUMENT)))])
        server.send_data(stream, DOCUMENT[: len(DOCUMENT) // 2])
        connection.send(frame(FRAME_GOAWAY, 0, 0, struct.pack(">II", stream, 2)))
        return "went away mid-answer"
    elif fault == "drip":
        server.respond(stream, json_type + [("content-length", str(len(DOCUMENT)))])
        for i in range(len(DOCUMENT)):
            server.send_data(stream, DOCUMENT[i : i + 1])
            time.sleep(0.1)
        server.h2.end_stream(stream)
        server.flush()
        connection.wait_until_gone()
    else:
        server.h2.send_headers(stream, [(":status", "404")], end_stream=True)
        server.flush()
        return "not a fault of this protocol"
    return "answered"


# --- the proxy


def read_head(connection):
    """The first line of a request, once its head is in."""
    pending = b""
    while b"\r\n\r\n" not in pending:
        pending += connection.receive()
    return pending.split(b"\r\n")[0]


def endless_chunks(connection):
    stream_forever(connection, b"%x\r\n" % len(FILLER) + FILLER + b"\r\n")


# What the proxy answers a CONNECT (or any request) with, by the fault's name: the status line,
# the rest of the head, and what it does next.
PROXY_FAULTS = {
    "refuse-407-endless": (
        status_line(407, "Proxy Authentication Required"),
        b'Proxy-Authenticate: Basic realm="proxy"\r\nTransfer-Encoding: chunked\r\n\r\n',
        endless_chunks,
    ),
    "refuse-407": (
        status_line(407, "Proxy Authentication Required"),
        b'Proxy-Authenticate: Basic realm="proxy"\r\nContent-Length: 0\r\n\r\n',
        Connection.wait_until_gone,
    ),
    "refuse-403": (
        status_line(403, "Forbidden"),
        b"Content-Length: 0\r\n\r\n",
        Connection.wait_until_gone,
    ),
    "redirect-302": (
        status_line(302, "Found"),
        b"Location: http://elsewhere.example/\r\nContent-Length: 0\r\n\r\n",
        Connection.wait_until_gone,
    ),
}


def proxy_server(fault):
    def serve_proxy(connection, _scheme, record):
        record["target"] = read_head(connection).decode(errors="replace")
        record["fault"] = fault
        record["requests"] += 1
        status, head, then = PROXY_FAULTS[fault]
        connection.send(status + head)
        then(connection)
        return "answered"

    return serve_proxy


# --- the name server


def never_answer(address):
    """Reads every query that comes to UDP port 53 of the address, and answers none."""
    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server.bind((address, 53))
    threading.Thread(target=lambda: [server.recv(4096) for _ in iter(int, 1)], daemon=True).start()
    return 53


# --- listeners

PROTOCOLS = {
    "http1": (serve_http1, None),
    "http1-tls": (serve_http1, "http/1.1"),
    "h2": (serve_h2, "h2"),
}


def tls_context(pki, setup, alpn):
    """A server's TLS: a certificate of test_pki.py's, or tls1.1, the good one over TLS 1.0 and
    1.1 only."""
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    certificate = "good" if setup == "tls1.1" else setup
    context.load_cert_chain(f"{pki}/{certificate}.pem", f"{pki}/{certificate}.key")
    if setup == "tls1.1":
        context.set_ciphers("DEFAULT:@SECLEVEL=0")
        context.minimum_version = ssl.TLSVersion.TLSv1
        context.maximum_version = ssl.TLSVersion.TLSv1_1
    context.set_alpn_protocols([alpn])
    return context


def serve(listener_name, port, sock, serve_protocol, context):
    record = {"listener": listener_name, "port": port, "fault": None, "requests": 0}
    connection = Connection(sock)
    ended = "answered"
    try:
        if context is not None:
            try:
                connection.sock = context.wrap_socket(sock, server_side=True)
            except (OSError, ssl.SSLError) as error:
                raise Gone(f"handshake refused: {error}") from error
        ended = serve_protocol(connection, "https" if context else "http", record)
    except Gone as gone:
        ended = str(gone)
    except (h2.exceptions.ProtocolError, ValueError) as error:
        ended = f"protocol error: {error}"
    finally:
        try:
            connection.sock.close()
        except OSError:
            pass
    record.update(sent=connection.sent, ended=ended)
    report(record)


def accept_forever(listener_name, server, serve_protocol, context):
    port = server.getsockname()[1]
    while True:
        sock, _ = server.accept()
        threading.Thread(
            target=serve, args=(listener_name, port, sock, serve_protocol, context), daemon=True
        ).start()


def main(arguments):
    pki = None
    if arguments[:1] == ["--pki"]:
        pki, arguments = arguments[1], arguments[2:]
    if not arguments:
        sys.exit(__doc__)
    ports = {}
    for listener in arguments:
        listener_name, _, kind = listener.partition("=")
        protocol, _, setup = kind.partition(":")
        if protocol == "dns":
            ports[listener_name] = never_answer(setup)
            continue
        if protocol == "proxy":
            serve_protocol, context = proxy_server(setup), None
        else:
            serve_protocol, alpn = PROTOCOLS[protocol]
            context = tls_context(pki, setup or "good", alpn) if alpn else None
        server = socket.create_server(("127.0.0.1", 0), backlog=64)
        ports[listener_name] = server.getsockname()[1]
        threading.Thread(
            target=accept_forever, args=(listener_name, server, serve_protocol, context), daemon=True
        ).start()
    report(ports)
    sys.stdin.read()  # until the caller goes


if __name__ == "__main__":
    main(sys.argv[1:])
