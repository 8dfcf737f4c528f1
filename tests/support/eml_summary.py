#!/usr/bin/python3
"""Prints one received .eml as JSON for the mail tests: decoded headers (and the sender's display
name as parsed), and for each leaf part its content type, charset, file name and the "name" of its
type, what a strict reader finds wrong in its disposition, the text (text parts) or the SHA-256 and size of the bytes (others)."""

import email
import email.policy
import email.utils
import hashlib
import json
import sys

with open(sys.argv[1], "rb") as f:
    msg = email.message_from_binary_file(f, policy=email.policy.default)
out = {h: str(msg[h]) for h in ("From", "Reply-To", "To", "Subject", "Date") if msg[h] is not None}
if msg["From"] is not None and msg["From"].addresses:
    out["from_name"] = msg["From"].addresses[0].display_name
out["content_type"] = msg.get_content_type()
parts = []
for part in msg.walk():
    if part.is_multipart():
        continue
    entry = {"type": part.get_content_type(), "filename": part.get_filename() or "",
             "charset": part.get_content_charset() or "", "name": email.utils.collapse_rfc2231_value(part.get_param("name") or "")}
    if part["Content-Disposition"] is not None:
        entry["disposition_defects"] = [str(d) for d in part["Content-Disposition"].defects]
    if part.get_content_maintype() == "text" and not entry["filename"]:
        entry["text"] = part.get_content()
    else:
        data = part.get_payload(decode=True)
        entry["sha256"] = hashlib.sha256(data).hexdigest()
        entry["size"] = len(data)
    parts.append(entry)
out["parts"] = parts
print(json.dumps(out))
