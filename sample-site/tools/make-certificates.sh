#!/usr/bin/env bash
# Makes the sample site's own certificate authority and a server certificate for "localhost" signed
# by it. The authority's key stays in the build folder; only its certificate is trusted, and only by
# builds for the sample site.
#
#   make-certificates.sh <out-dir>
#
# Writes ca.pem, ca.key, server.pem and server.key.
set -euo pipefail

out=${1:?usage: make-certificates.sh <out-dir>}
mkdir -p "$out"
work=$(mktemp -d "$out/.certs.XXXXXX")
trap 'rm -rf "$work"' EXIT

openssl ecparam -name prime256v1 -genkey -noout -out "$work/ca.key" 2>/dev/null
openssl req -x509 -new -key "$work/ca.key" -sha256 -days 3650 \
  -subj "/O=Pellumar sample site/CN=Pellumar sample site authority" \
  -addext "basicConstraints=critical,CA:TRUE,pathlen:0" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -addext "subjectKeyIdentifier=hash" \
  -out "$work/ca.pem"

openssl ecparam -name prime256v1 -genkey -noout -out "$work/server.key" 2>/dev/null
openssl req -new -key "$work/server.key" -subj "/O=Pellumar sample site/CN=localhost" -out "$work/server.csr"
cat >"$work/server.ext" <<'EXT'
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=serverAuth
subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
EXT
# 825 days is the longest lifetime that clients accept for a server certificate.
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial \
  -sha256 -days 825 -extfile "$work/server.ext" -out "$work/server.pem" 2>/dev/null
openssl verify -CAfile "$work/ca.pem" "$work/server.pem" >/dev/null

chmod 600 "$work/ca.key" "$work/server.key"
# Move into place last, so an interrupted run leaves no half set behind.
for f in ca.key ca.pem server.key server.pem; do
  mv -f "$work/$f" "$out/$f"
done
