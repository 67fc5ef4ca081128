"""Writing generated sources without touching files whose text is unchanged,
so that a regeneration does not make the build recompile them."""


def write_if_changed(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    if path.exists() and path.read_text(encoding="utf-8") == text:
        return
    path.write_text(text, encoding="utf-8")
