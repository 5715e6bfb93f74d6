#!/usr/bin/python3
"""The help checker finds each kind of fault in planted pages and passes a clean set."""
import os
import random
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "content"))
import make_help  # noqa: E402

WORDS = ("alignment site taxon branch tree distance gap codon model rate length support bootstrap node "
         "sequence matrix column partition deletion estimate variance replicate likelihood parsimony").split()


def prose(seed, n=300):
    rng = random.Random(seed)
    return " ".join(rng.choice(WORDS) for _ in range(n)) + "."


def write(folder, topic, text):
    path = make_help.source_of(topic, folder)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


class CheckHelp(unittest.TestCase):
    TOPICS = ["One.htm", "Sub%2FTwo.htm", "Three.htm"]

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.folder = self.dir.name

    def tearDown(self):
        self.dir.cleanup()

    def faults(self):
        return make_help.check(self.TOPICS, self.folder)

    def test_clean_pages_pass_and_links_are_made_relative(self):
        write(self.folder, "One.htm", "# One\n\n%s\n\n## See also\n- [Two](Sub/Two.htm)\n" % prose(1))
        write(self.folder, "Sub%2FTwo.htm", "# Two\n\n%s see [One](One.htm#options).\n\n## References\n"
              "- Saitou N., Nei M. (1987). The neighbor-joining method. *Mol Biol Evol* 4:406-425.\n" % prose(2))
        write(self.folder, "Three.htm", "# Three\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n%s\n" % prose(3))
        self.assertEqual(self.faults(), [])
        with open(make_help.source_of("Sub%2FTwo.htm", self.folder)) as f:
            page = make_help.Page("Sub%2FTwo.htm", f.read())
        self.assertIn('<a href="../One.htm#options">One</a>', page.html)
        self.assertIn("<i>Mol Biol Evol</i>", page.html)

    def test_each_fault_is_named_with_its_file(self):
        cases = [
            ("One.htm", "# One\n\ntoo few words here\n", "words outside"),
            ("Sub%2FTwo.htm", "# Two\n\n%s [gone](Gone.htm)\n" % prose(2), "link to Gone.htm"),
            ("Three.htm", "# Three\n\n%s\n\n## References\n- somebody wrote something\n" % prose(3), "reference not"),
        ]
        for topic, text, _ in cases:
            write(self.folder, topic, text)
        faults = self.faults()
        for topic, _, expected in cases:
            name = make_help.entry_of(topic)[:-4] + ".md"
            self.assertTrue(any(name in f and expected in f for f in faults), (topic, expected, faults))

    def test_missing_pages_shared_text_unknown_markup_and_stray_files(self):
        shared = prose(7)
        write(self.folder, "One.htm", "# One\n\n%s\n" % shared)
        write(self.folder, "Sub%2FTwo.htm", "# Two\n\n%s %s\n\n<div>raw</div>\n" % (shared, prose(8, 200)))
        write(self.folder, "Stray.htm", "# Stray\n\n%s\n" % prose(9))
        faults = self.faults()
        self.assertTrue(any("no page for topic Three.htm" in f for f in faults), faults)
        self.assertTrue(any("One.htm and Sub/Two.htm share" in f for f in faults), faults)
        self.assertTrue(any("Two.md:5: HTML other than" in f for f in faults), faults)
        self.assertTrue(any("Stray.md: a page of no topic" in f for f in faults), faults)


if __name__ == "__main__":
    unittest.main()
