#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# A speech-dispatcher output module that says nothing aloud: it appends every text it is given,
# its SSML marks taken out, to a file, and reports it spoken at once.
#   speech_capture.py <config file>   (the config's first line names the file)
# speech-dispatcher's generic module refuses a text that comes the moment the one before it has
# ended ("301 ERROR CANT SPEAK"), and the text is lost; this one takes each text as it comes.
import html
import re
import sys


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        spoken = f.readline().strip()
    stdin = sys.stdin.buffer

    def send(*lines):
        sys.stdout.write("".join(line + "\n" for line in lines))
        sys.stdout.flush()

    def block():
        """The lines of a multi-line request, up to its lone '.'."""
        lines = []
        while True:
            line = stdin.readline()
            if not line:
                sys.exit(0)
            line = line.decode("utf-8", "replace").rstrip("\n")
            if line == ".":
                return lines
            lines.append(line[1:] if line.startswith(".") else line)

    while True:
        line = stdin.readline()
        if not line:
            return
        command = line.decode("utf-8", "replace").strip()
        if command == "INIT":
            send("299-capture: ready", "299 OK LOADED SUCCESSFULLY")
        elif command in ("AUDIO", "LOGLEVEL", "SET"):
            send("207 OK RECEIVING %sSETTINGS" % ("" if command == "SET" else command + " "))
            block()
            send({"AUDIO": "203 OK AUDIO INITIALIZED", "LOGLEVEL": "203 OK LOGLEVEL SET",
                  "SET": "203 OK SETTINGS RECEIVED"}[command])
        elif command == "LIST VOICES":
            send("200-capture\tja\tnone", "200-capture-en\ten\tnone", "200 OK VOICE LIST SENT")
        elif command in ("SPEAK", "CHAR", "KEY", "SOUND_ICON"):
            send("202 OK RECEIVING MESSAGE")
            text = html.unescape(re.sub(r"<[^>]*>", "", "\n".join(block())))
            if text.strip():
                with open(spoken, "a", encoding="utf-8") as f:
                    f.write(text + "\n")
            send("200 OK SPEAKING", "701 BEGIN", "702 END")
        elif command.startswith("DEBUG"):
            send("200 OK DEBUGGING " + (command.split() + ["OFF"])[1])
        elif command == "QUIT":
            send("210 OK QUIT")
            return
        elif command in ("STOP", "PAUSE"):
            pass  # each text is said whole the moment it comes: nothing is left to stop
        else:
            send("300 ERR UNKNOWN COMMAND")


if __name__ == "__main__":
    main()
