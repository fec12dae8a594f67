"""The websocket both browser drivers talk over (devtools.py for Chromium,
bidi.py for Firefox): JSON commands, each with an id of its own, whose
replies a thread of its own reads and hands to the waiting caller; every
other message is an event, handed to on_event on that thread.

Needs Debian's python3-websocket; run with /usr/bin/python3.
"""

import itertools
import json
import os
import threading
import time

import websocket

# How much longer every wait may last on a busy machine (as the desktop
# tests' SOLVINTER_WAIT_SCALE).
WAIT_SCALE = float(os.environ.get("SOLVINTER_WAIT_SCALE", "3"))


class CommandSocket:
    """is_event tells an event from a reply; error is the exception raised
    when no reply comes."""

    def __init__(self, url, is_event, on_event, error):
        self._is_event = is_event
        self._on_event = on_event
        self._error = error
        self._ids = itertools.count(1)
        self._lock = threading.Condition()
        self._replies = {}
        self.closed = False
        self._socket = websocket.create_connection(url, timeout=None, suppress_origin=True)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        while True:
            try:
                message = json.loads(self._socket.recv())
            except Exception:
                with self._lock:
                    self.closed = True
                    self._lock.notify_all()
                return
            with self._lock:
                if self._is_event(message):
                    self._on_event(message)
                elif "id" in message:
                    self._replies[message["id"]] = message
                    self._lock.notify_all()

    def call(self, method, message, timeout):
        """Sends the message with an id of its own and returns its reply."""
        ident = next(self._ids)
        self._socket.send(json.dumps(dict(message, id=ident)))
        deadline = time.monotonic() + timeout * WAIT_SCALE
        with self._lock:
            while ident not in self._replies:
                if self.closed:
                    raise self._error("the browser went away during " + method)
                left = deadline - time.monotonic()
                if left <= 0:
                    raise self._error("no answer to " + method)
                self._lock.wait(left)
            return self._replies.pop(ident)

    def close(self):
        self.closed = True
        try:
            self._socket.close()
        except Exception:
            pass
