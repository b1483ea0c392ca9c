"""Sign-in tokens as the product website would issue them (HS256 JWTs)."""

import base64
import hashlib
import hmac
import json
import time


def _part(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode()


def make_jwt(claims, key=b"e2e-signing-key"):
    header = _part(json.dumps({"alg": "HS256", "typ": "JWT"}).encode())
    payload = _part(json.dumps(claims, ensure_ascii=False).encode())
    signed = (header + "." + payload).encode()
    signature = _part(hmac.new(key, signed, hashlib.sha256).digest())
    return header + "." + payload + "." + signature


def account_token(name, email, lifetime_seconds=3600):
    return make_jwt({"sub": "user_e2e_0123456789", "name": name, "email": email,
                     "exp": int(time.time()) + lifetime_seconds})
