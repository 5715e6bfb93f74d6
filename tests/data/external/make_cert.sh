#!/bin/sh
# Made the loopback test server's certificate (self-signed, also used as the CA bundle in the tests).
openssl req -x509 -newkey rsa:2048 -nodes -keyout loopback_key.pem -out loopback_cert.pem -days 36500 \
  -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1" -addext "basicConstraints=critical,CA:TRUE"
