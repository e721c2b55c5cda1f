#!/usr/bin/env python3
"""The commit-msg hook, installed as CONTRIBUTING.md says, in a scratch repository."""

import os
import shutil
import subprocess
import tempfile
import unittest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
HOOK = os.path.join(SOURCE, "scripts", "commit-msg")


def git(repo, *args, check=True):
    env = {key: value for key, value in os.environ.items() if not key.startswith("GIT_")}
    env.update(GIT_AUTHOR_NAME="t", GIT_AUTHOR_EMAIL="t@example.org",
               GIT_COMMITTER_NAME="t", GIT_COMMITTER_EMAIL="t@example.org",
               GIT_CONFIG_GLOBAL=os.devnull, GIT_CONFIG_NOSYSTEM="1")
    return subprocess.run(["git", *args], cwd=repo, env=env, check=check,
                          capture_output=True, text=True)


class CommitMsgHookTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="commit-msg-")
        self.addCleanup(shutil.rmtree, self.scratch)
        self.repo = os.path.join(self.scratch, "repo")
        os.mkdir(self.repo)
        git(self.repo, "init", "-q")
        hooks = git(self.repo, "rev-parse", "--git-path", "hooks").stdout.strip()
        hooks = os.path.join(self.repo, hooks)
        os.makedirs(hooks, exist_ok=True)
        os.symlink(HOOK, os.path.join(hooks, "commit-msg"))
        self.count = 0

    def commit(self, message):
        self.count += 1
        with open(os.path.join(self.repo, "f"), "w") as handle:
            handle.write(str(self.count))
        git(self.repo, "add", "f")
        return git(self.repo, "commit", "-q", "-m", message, check=False)

    def subjects(self):
        log = git(self.repo, "log", "--format=%s", check=False)
        return log.stdout.splitlines() if log.returncode == 0 else []

    def test_a_subject_over_72_characters_is_refused(self):
        for subject in ["libcomms: " + "x" * 63, "board: " + "画" * 66]:
            for way in (self.commit, self.commit_in_editor):
                with self.subTest(length=len(subject), way=way.__name__):
                    result = way(subject + "\n\nA body of any length is fine.")
                    self.assertNotEqual(0, result.returncode)
                    self.assertIn("%d characters, at most 72" % len(subject), result.stderr)
        self.assertEqual([], self.subjects())

    def test_a_subject_of_at_most_72_characters_is_taken(self):
        taken = ["libcomms: " + "x" * 62, "board: " + "画" * 65, "README: say how to hold a lesson"]
        for subject in taken:
            result = self.commit(subject + "\n\n" + "A long body line. " * 20)
            self.assertEqual(0, result.returncode, result.stderr)
        self.assertEqual(list(reversed(taken)), self.subjects())

    def commit_in_editor(self, message):
        # The editor writes the message over git's template, comments included.
        written = os.path.join(self.scratch, "message")
        with open(written, "w", encoding="utf-8") as handle:
            handle.write(message)
        self.count += 1
        with open(os.path.join(self.repo, "f"), "w") as handle:
            handle.write(str(self.count))
        git(self.repo, "add", "f")
        return git(self.repo, "-c", "core.editor=cp '%s'" % written, "commit", "-q", check=False)

    def test_the_subject_is_the_first_line_git_keeps(self):
        comment = "# " + "c" * 100 + "\n"
        # An editor's message loses its comment lines: the subject comes after.
        result = self.commit_in_editor(comment + "\n\ncall: pause the video on a queue\n\n" + "x" * 200)
        self.assertEqual(0, result.returncode, result.stderr)
        # Given with -m, git keeps a comment line, so it is the subject.
        result = self.commit(comment + "\ncall: a short line after it")
        self.assertNotEqual(0, result.returncode)
        self.assertIn("102 characters", result.stderr)
        # Leading blank lines are dropped either way.
        result = self.commit("\n\n  \nlesson: a subject after blank lines\n")
        self.assertEqual(0, result.returncode, result.stderr)
        self.assertEqual(["lesson: a subject after blank lines", "call: pause the video on a queue"],
                         self.subjects())

if __name__ == "__main__":
    unittest.main()
