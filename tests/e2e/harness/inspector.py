"""WebKitGTK's remote inspector, reached over its HTTP server (WEBKIT_INSPECTOR_HTTP_SERVER).

The program needs no code for it: the environment variable makes WebKit serve a target list
and a WebSocket per inspectable page. The suite uses it only to read the page (element
positions, texts, console messages); every action is a real X input event.
"""

import base64
import json
import os
import re
import socket
import struct
import time
import urllib.request


class WebSocket:
    """A minimal RFC 6455 client: text frames, masked, no extensions."""

    def __init__(self, host, port, path, timeout=10.0):
        self.sock = socket.create_connection((host, port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        request = ("GET %s HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\n"
                   "Connection: Upgrade\r\nSec-WebSocket-Key: %s\r\n"
                   "Sec-WebSocket-Version: 13\r\n\r\n" % (path, host, port, key))
        self.sock.sendall(request.encode())
        received = b""
        while b"\r\n\r\n" not in received:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise OSError("inspector closed the connection during the handshake")
            received += chunk
        head, self._pending = received.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise OSError("inspector refused the WebSocket: " + head.decode(errors="replace"))

    def close(self):
        self.sock.close()

    def send(self, text):
        data = text.encode()
        mask = os.urandom(4)
        length = len(data)
        if length < 126:
            header = struct.pack("!BB", 0x81, 0x80 | length)
        elif length < 65536:
            header = struct.pack("!BBH", 0x81, 0xFE, length)
        else:
            header = struct.pack("!BBQ", 0x81, 0xFF, length)
        masked = bytes(byte ^ mask[i % 4] for i, byte in enumerate(data))
        self.sock.sendall(header + mask + masked)

    def _read(self, count):
        while len(self._pending) < count:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise OSError("inspector closed the connection")
            self._pending += chunk
        out, self._pending = self._pending[:count], self._pending[count:]
        return out

    def receive(self):
        message = b""
        while True:
            first, second = self._read(2)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack("!H", self._read(2))[0]
            elif length == 127:
                length = struct.unpack("!Q", self._read(8))[0]
            if second & 0x80:
                self._read(4)  # servers do not mask; skip a key if one is sent
            payload = self._read(length)
            opcode = first & 0x0F
            if opcode == 8:
                raise OSError("inspector closed the WebSocket")
            if opcode in (9, 10):
                continue
            message += payload
            if first & 0x80:
                return message.decode()


def _console_text(message):
    """A console message as the page wrote it: the level, the text and its further arguments."""
    parts = [message.get("level", "log") + ":", message.get("text", "")]
    for argument in message.get("parameters", [])[1:]:
        value = argument.get("value", argument.get("description", ""))
        parts.append(value if isinstance(value, str) else json.dumps(value))
    return " ".join(part for part in parts if part)


class EvaluationError(Exception):
    pass


class Inspector:
    """One inspector session with the program's page."""

    def __init__(self, port, timeout=30.0):
        self.port = port
        self.console = []
        self._socket = None
        self._target = None
        self._next_id = 1
        deadline = time.monotonic() + timeout
        last_error = None
        while time.monotonic() < deadline:
            try:
                self._connect()
                return
            except (OSError, ValueError) as error:
                last_error = error
                time.sleep(0.3)
        raise RuntimeError("the page did not become inspectable: %s" % last_error)

    def _connect(self):
        with urllib.request.urlopen("http://127.0.0.1:%d/" % self.port, timeout=5) as reply:
            listing = reply.read().decode(errors="replace")
        sockets = re.findall(r"/socket/\d+/\d+/WebPage", listing)
        if not sockets:
            raise ValueError("no inspectable page yet")
        self._socket = WebSocket("127.0.0.1", self.port, sockets[-1])
        self._socket.sock.settimeout(10)
        while self._target is None:
            self._handle(json.loads(self._socket.receive()))
        self._send_to_target("Console.enable", {})

    def close(self):
        if self._socket:
            self._socket.close()
            self._socket = None

    def _handle(self, message):
        method = message.get("method")
        if method == "Target.targetCreated":
            self._target = message["params"]["targetInfo"]["targetId"]
        elif method == "Target.dispatchMessageFromTarget":
            return json.loads(message["params"]["message"])
        return None

    def _send_to_target(self, method, params):
        identifier = self._next_id
        self._next_id += 1
        inner = json.dumps({"id": identifier, "method": method, "params": params})
        self._socket.send(json.dumps({"id": 100000 + identifier,
                                      "method": "Target.sendMessageToTarget",
                                      "params": {"targetId": self._target, "message": inner}}))
        while True:
            reply = self._handle(json.loads(self._socket.receive()))
            if reply is None:
                continue
            if reply.get("method") == "Console.messageAdded":
                self.console.append(_console_text(reply["params"]["message"]))
                continue
            if reply.get("id") == identifier:
                return reply

    def evaluate(self, expression):
        """The JSON value of a synchronous expression on the page."""
        reply = self._send_to_target("Runtime.evaluate",
                                     {"expression": expression, "returnByValue": True})
        if "error" in reply:
            raise EvaluationError(reply["error"].get("message", str(reply["error"])))
        result = reply["result"]
        if result.get("wasThrown"):
            raise EvaluationError(str(result["result"].get("description")))
        return result["result"].get("value")
