#!/bin/sh
# Installs the build into a scratch DESTDIR under /usr, validates the desktop entry and
# the AppStream data, sets up a shop with the installed quorvel-admin (passwords through
# a pipe, configuration under XDG) and starts the installed program up to its login
# window on a virtual display.
#
#   install-test.sh BUILD_DIR
set -eu

build=$1
work=$(mktemp -d)
program=
finish() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "FALHOU: $*" >&2
  exit 1
}

dest=$work/raiz
DESTDIR=$dest cmake --install "$build" --prefix /usr > "$work/install.log" || fail "cmake --install"

id=br.com.quorvel.Quorvel
for file in usr/bin/Quorvel usr/bin/quorvel-admin usr/share/quorvel/IdiomaBrasil.ini usr/share/quorvel/remote-postgres.sql \
  usr/share/applications/$id.desktop usr/share/icons/hicolor/scalable/apps/$id.svg \
  usr/share/metainfo/$id.metainfo.xml usr/share/man/man1/quorvel.1 usr/share/man/man1/quorvel-admin.1 \
  usr/lib/systemd/user/quorvel-backup.service usr/lib/systemd/user/quorvel-backup.timer \
  usr/share/doc/quorvel/GUIA.md; do
  [ -f "$dest/$file" ] || fail "faltou $file"
done
desktop-file-validate "$dest/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$dest/usr/share/metainfo/$id.metainfo.xml" > "$work/appstream.log" ||
  { cat "$work/appstream.log" >&2; fail "appstreamcli validate"; }
# The timer is installed switched off: nothing wants it until the user enables it.
grep -q '^WantedBy=timers.target' "$dest/usr/lib/systemd/user/quorvel-backup.timer" || fail "timer sem [Install]"
grep -q "ExecStart=/usr/bin/quorvel-admin backup" "$dest/usr/lib/systemd/user/quorvel-backup.service" ||
  grep -q "ExecStart=.*/quorvel-admin backup" "$dest/usr/lib/systemd/user/quorvel-backup.service" ||
  fail "serviço sem o comando de backup"

export HOME="$work/casa" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/estado" XDG_DATA_HOME="$work/dados"
unset QT_QPA_PLATFORM
mkdir -p "$HOME" "$XDG_DATA_HOME/quorvel"
admin=$dest/usr/bin/quorvel-admin
database=$XDG_DATA_HOME/quorvel/loja.db
printf 'Banco#1\nDono#1\n' | "$admin" create-db "$database" --admin dono > /dev/null || fail "create-db"
printf 'Banco#1\n' | "$admin" write-config --db "$database" > /dev/null || fail "write-config"
[ -f "$XDG_CONFIG_HOME/quorvel/ServerConfig.ini" ] || fail "write-config não gravou em XDG_CONFIG_HOME"

export program_bin="$dest/usr/bin/Quorvel"
xvfb-run -a sh -c '
  "$program_bin" > "$HOME/saida.log" 2>&1 &
  pid=$!
  for i in $(seq 1 120); do
    if xwininfo -root -tree 2>/dev/null | grep -q "rea restrita"; then
      kill $pid; exit 0
    fi
    kill -0 $pid 2>/dev/null || { cat "$HOME/saida.log" >&2; exit 1; }
    sleep 0.5
  done
  xwininfo -root -tree >&2; kill $pid; exit 1
' || fail "o programa instalado não chegou à janela de login"

# Nothing written beside the installed program.
[ -z "$(ls -A "$dest/usr/bin" | grep -v -x -e Quorvel -e quorvel-admin)" ] || fail "arquivos gravados em usr/bin"
echo "ok: instalado em $dest, validado e aberto até a janela de login"
