#!/usr/bin/env python3
"""Asks hunspell itself (the hunspell program, pipe mode) about English and French words and
writes its answers for the spell-checking tests: language, word, 1 when correct else 0, then the
suggestions, tab-separated, UTF-8.

Usage: tools/refgen/hunspell_answers.py > tests/fixtures/spell/hunspell_answers.tsv
"""
import subprocess
import sys

FOLDER = "/usr/share/hunspell"
WORDS = {
    "en_US": ["house", "houses", "recieve", "definately", "colour", "color", "interview", "qualitative",
              "teh", "analysis", "coded", "Monday", "monday", "factory", "nineteen", "collegues"],
    "fr": ["maison", "école", "élèves", "travaille", "ecole", "bonjourr", "maux", "tête", "tete",
           "dimanche", "habitent", "examens", "aprés", "quartier"],
}


def answers(language, words):
    run = subprocess.run(["hunspell", "-d", f"{FOLDER}/{language}", "-a", "-i", "utf-8"],
                         input="\n".join("^" + w for w in words) + "\n", capture_output=True, text=True,
                         encoding="utf-8", check=True)
    results = [line for line in run.stdout.split("\n")[1:] if line.strip()]
    out = []
    for word, line in zip(words, results):
        if line[0] in "*+-":
            out.append((word, "1", []))
        elif line[0] == "&":
            out.append((word, "0", line.split(": ", 1)[1].split(", ")))
        elif line[0] == "#":
            out.append((word, "0", []))
        else:
            sys.exit(f"unexpected answer for {word}: {line}")
    return out


for language, words in WORDS.items():
    for word, ok, suggestions in answers(language, words):
        print("\t".join([language, word, ok] + suggestions))
