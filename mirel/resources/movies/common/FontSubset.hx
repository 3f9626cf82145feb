import haxe.macro.Context;
import haxe.macro.Expr;

// Embeds a font with only the glyphs the movie can be asked to show. The build computes that
// character set from the translation files and the mods' texts and passes it in as a file
// (`-D glyphs=<path>`, UTF-8, every character once); fonts come from `-D font_dir=<folder>`.
// A movie may add characters of its own (`-D extra_glyphs=<path>`, UTF-8).
class FontSubset {
    public static macro function embed(fontFile:String):Array<Field> {
        var dir = Context.definedValue("font_dir");
        var glyphs = Context.definedValue("glyphs");
        if (dir == null || glyphs == null)
            Context.fatalError("FontSubset needs -D font_dir and -D glyphs", Context.currentPos());
        Context.registerModuleDependency(Context.getLocalModule(), glyphs);
        var text = sys.io.File.getContent(glyphs);
        var extra = Context.definedValue("extra_glyphs");
        if (extra != null) {
            Context.registerModuleDependency(Context.getLocalModule(), extra);
            text += sys.io.File.getContent(extra);
        }
        var range = toRange(text);
        var path = dir + "/" + fontFile;
        Context.getLocalClass().get().meta.add(":font", [macro $v{path}, macro $v{range}],
            Context.currentPos());
        return Context.getBuildFields();
    }

    // The embedder reads "a-z" as a range and a backslash as an escape; runs of three or more
    // code points become ranges to keep the string short.
    static function toRange(text:String):String {
        var codes = [];
        for (c in haxe.iterators.StringIteratorUnicode.unicodeIterator(text))
            if (c >= 0x20 && codes.indexOf(c) < 0)
                codes.push(c);
        codes.sort((a, b) -> a - b);
        var out = new StringBuf();
        var i = 0;
        while (i < codes.length) {
            var j = i;
            while (j + 1 < codes.length && codes[j + 1] == codes[j] + 1)
                j++;
            if (j - i >= 2) {
                put(out, codes[i]);
                out.add("-");
                put(out, codes[j]);
            } else {
                for (k in i...j + 1)
                    put(out, codes[k]);
            }
            i = j + 1;
        }
        return out.toString();
    }

    static function put(out:StringBuf, code:Int) {
        if (code == "-".code || code == "\\".code)
            out.add("\\");
        out.addChar(code);
    }
}
