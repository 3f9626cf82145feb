import flash.display.Shape;
import flash.display.Sprite;
import flash.display.StageAlign;
import flash.display.StageScaleMode;
import flash.external.ExternalInterface;
import flash.text.Font;
import flash.text.TextField;
import flash.text.TextFieldAutoSize;
import flash.text.TextFormat;

// The speech movie: the lines peds say, as bubbles over their heads and as subtitles. The
// runtime sends one frame text per change through `speech_frame`: one line per drawn item,
// eleven TAB-separated fields (kind b or s, x, y, text size %, opacity %, colour, laid-out
// width, height and line count, the wrapped text, the label). Everything drawn is redrawn from
// the frame; text fields of items that stay are kept from frame to frame.
//
// Coordinates are the screen's pixels: the stage is not scaled. A text size of 100 % draws
// FONT_PX pixels per em, each line LINE_PITCH ems below the previous; the runtime's layout
// measures with the same figures, so its wrapped lines are the ones drawn here.
class SpeechView extends Sprite {
    public static var instance:SpeechView;

    static inline var FONT_PX = 24.0;
    static inline var LINE_PITCH = 1.25;
    static inline var LABEL_SCALE = 0.85;
    // Of every line's width the layout keeps 20 px for the bubble's sides.
    static inline var PAD_X = 10.0;
    static inline var PAD_Y_EM = 0.3;
    static inline var TAIL_EM = 0.7;
    static inline var TAIL_HALF_EM = 0.5;
    static inline var CORNER_EM = 0.5;
    static inline var EDGE_PX = 1.5;
    // TextField puts its text 2 px in from its edges.
    static inline var GUTTER = 2.0;
    static inline var SCREEN_MARGIN = 4.0;

    static inline var BUBBLE_FILL = 0x14181F;
    static inline var BUBBLE_ALPHA = 0.84;
    static inline var STRIP_FILL = 0x000000;
    static inline var STRIP_ALPHA = 0.72;
    static inline var TEXT = 0xF4F6F8;

    static inline var ELLIPSIS = "\u2026";
    // Without laid-out figures in a frame line (0), text wraps at these.
    static inline var BUBBLE_WIDTH = 360.0;
    static inline var BUBBLE_LINES = 4;
    static inline var SUBTITLE_WIDTH = 900.0;
    static inline var SUBTITLE_LINES = 2;

    var font:Font;
    var layer:Sprite;
    var lastError = "";
    // Items of the last frame by what they show, to keep their text fields.
    var kept:Map<String, Item> = new Map();
    var drawn:Array<Item> = [];

    static function main() {
        instance = new SpeechView();
        flash.Lib.current.addChild(instance);
        instance.setUpStage();
        instance.exposeToPage();
    }

    public function new() {
        super();
        font = new SpeechFont();
        layer = new Sprite();
        layer.mouseEnabled = false;
        layer.mouseChildren = false;
        addChild(layer);
    }

    // Draws one frame; returns how many lines it drew, or -1 when some line of the frame could
    // not be read (the others are drawn; `speech_error` tells which and why).
    public function speech_frame(frame:Dynamic):Dynamic {
        try {
            var text = frame == null ? "" : Std.string(frame);
            var problems = [];
            var items = [];
            var number = 0;
            for (line in text.split("\n")) {
                number++;
                if (line == "")
                    continue;
                var parsed = parse(line);
                if (parsed.error != null)
                    problems.push('line $number: ${parsed.error}');
                else
                    items.push(parsed.item);
            }
            show(items);
            if (problems.length > 0) {
                lastError = problems.join("; ");
                return -1;
            }
            lastError = "";
            return items.length;
        } catch (e:Dynamic) {
            lastError = "drawing failed: " + Std.string(e);
            return -2;
        }
    }

    public function speech_error():Dynamic {
        return lastError;
    }

    // Called once after loading: the stage in screen pixels, and what the movie draws with.
    public function speech_stage():Dynamic {
        setUpStage();
        var stage = flash.Lib.current.stage;
        var size = stage == null ? "no stage yet" : 'stage ${stage.stageWidth}x${stage.stageHeight}';
        return '$size, font ${font.fontName}, ${FONT_PX} px at 100 %';
    }

    function setUpStage() {
        var stage = flash.Lib.current.stage;
        if (stage == null)
            return;
        stage.scaleMode = StageScaleMode.NO_SCALE;
        stage.align = StageAlign.TOP_LEFT;
    }

    function parse(line:String):{item:Item, error:String} {
        var f = line.split("\t");
        if (f.length < 11)
            return {item: null, error: '${f.length} fields, not 11'};
        var kind = f[0];
        if (kind != "b" && kind != "s")
            return {item: null, error: 'kind "$kind" is neither b nor s'};
        var names = ["x", "y", "text size", "opacity", "colour", "width", "height", "line count"];
        var n = [];
        for (i in 0...names.length) {
            var v = Std.parseInt(f[i + 1]);
            if (v == null || !~/^-?[0-9]+$/.match(f[i + 1]))
                return {item: null, error: '${names[i]} "${f[i + 1]}" is not a whole number'};
            n.push(v);
        }
        // A label holding TABs arrives in several fields: it is one text.
        var label = f.slice(10).join(" ");
        var item = new Item(kind == "b", f[9], label, clamp(n[2], 25, 400), n[4] & 0xFFFFFF, n[5], n[6], n[7]);
        item.x = n[0];
        item.y = n[1];
        item.opacity = clamp(n[3], 0, 100) / 100;
        return {item: item, error: null};
    }

    function show(items:Array<Item>) {
        var next = new Map<String, Item>();
        var order = [];
        for (item in items) {
            var key = item.key();
            // The same text twice in one frame gets an item of its own.
            var reuse = kept.get(key);
            if (reuse != null && !next.exists(key)) {
                kept.remove(key);
                reuse.x = item.x;
                reuse.y = item.y;
                reuse.opacity = item.opacity;
                item = reuse;
            } else
                build(item);
            if (!next.exists(key))
                next.set(key, item);
            order.push(item);
        }
        for (old in kept)
            if (old.sprite.parent != null)
                layer.removeChild(old.sprite);
        kept = next;
        for (i in 0...order.length) {
            var item = order[i];
            place(item);
            if (item.sprite.parent != layer)
                layer.addChild(item.sprite);
            layer.setChildIndex(item.sprite, i);
        }
        while (layer.numChildren > order.length)
            layer.removeChildAt(layer.numChildren - 1);
        drawn = order;
    }

    // The item's text fields, laid out from its top left corner; its shape is drawn in place.
    function build(item:Item) {
        var s = item.size / 100;
        var em = FONT_PX * s;
        var pitch = LINE_PITCH * em;
        item.sprite = new Sprite();
        item.back = new Shape();
        item.sprite.addChild(item.back);
        item.rows = [];
        var lines = wrap(item, s);
        var labelColour = readable(item.colour);
        var y = 0.0;
        if (item.bubble && item.label != "") {
            var l = field(item.label, s * LABEL_SCALE, labelColour);
            item.rows.push({fields: [l], width: fieldWidth(l, s * LABEL_SCALE), top: y, height: pitch * LABEL_SCALE});
            y += pitch * LABEL_SCALE;
        }
        for (i in 0...lines.length) {
            var fields = [];
            var width = 0.0;
            if (!item.bubble && i == 0 && item.label != "") {
                var l = field(item.label + ": ", s, labelColour);
                fields.push(l);
                width += fieldWidth(l, s);
            }
            var t = field(lines[i], s, TEXT);
            fields.push(t);
            width += fieldWidth(t, s);
            item.rows.push({fields: fields, width: width, top: y, height: pitch});
            y += pitch;
        }
        item.lines = lines;
        item.contentHeight = y;
        item.contentWidth = 0.0;
        for (r in item.rows)
            item.contentWidth = Math.max(item.contentWidth, r.width);
        for (r in item.rows) {
            // Bubbles keep their text at the left, subtitles centre every line.
            var left = item.bubble ? 0.0 : (item.contentWidth - r.width) / 2;
            for (t in r.fields) {
                var scale = t.scaleX;
                t.x = left - GUTTER * scale;
                t.y = r.top + (r.height - t.textHeight * scale) / 2 - GUTTER * scale;
                left += t.textWidth * scale;
                item.sprite.addChild(t);
            }
        }
    }

    // The lines as the runtime wrapped them (carriage returns between them). A text sent in
    // one piece is wrapped here, to the laid-out width and line count when the frame has them.
    function wrap(item:Item, s:Float):Array<String> {
        var text = item.text;
        if (text.indexOf("\r") >= 0)
            return [for (l in text.split("\r")) StringTools.trim(l)];
        var limit = item.lineCount > 0 ? item.lineCount : (item.bubble ? BUBBLE_LINES : SUBTITLE_LINES);
        var room = item.width > 0 ? item.width + FONT_PX * s * 0.5 : (item.bubble ? BUBBLE_WIDTH : SUBTITLE_WIDTH) - 2 * PAD_X;
        var probe = field("", s, TEXT);
        var measure = function(t:String) {
            probe.text = t;
            return probe.textWidth * s;
        };
        if (measure(text) <= room)
            return [text];
        var words = text.split(" ");
        var lines = [];
        var current = "";
        var i = 0;
        while (i < words.length && lines.length < limit) {
            var candidate = current == "" ? words[i] : current + " " + words[i];
            if (current == "" || measure(candidate) <= room) {
                current = candidate;
                i++;
            } else {
                lines.push(current);
                current = "";
            }
        }
        if (current != "" && lines.length < limit)
            lines.push(current);
        if (i < words.length) {
            var last = lines.length > 0 ? lines.pop() : "";
            while (last != "" && measure(last + ELLIPSIS) > room)
                last = last.substr(0, last.length - 1);
            lines.push(StringTools.rtrim(last) + ELLIPSIS);
        }
        return lines;
    }

    // Puts the item where the frame says and draws its shape there: a bubble's tail points at
    // (x, y) under it, kept on screen; a subtitle's strip hangs from y, centred on x.
    function place(item:Item) {
        var s = item.size / 100;
        var em = FONT_PX * s;
        var stage = flash.Lib.current.stage;
        var screenW = stage != null ? stage.stageWidth : 1280;
        var g = item.back.graphics;
        g.clear();
        var w = item.contentWidth + 2 * PAD_X;
        item.sprite.alpha = item.opacity;
        if (item.bubble) {
            var padY = PAD_Y_EM * em;
            var h = item.contentHeight + 2 * padY;
            var tail = TAIL_EM * em;
            var left = item.x - w / 2;
            if (w + 2 * SCREEN_MARGIN <= screenW)
                left = Math.max(SCREEN_MARGIN, Math.min(left, screenW - SCREEN_MARGIN - w));
            var top = item.y - tail - h;
            item.sprite.x = left;
            item.sprite.y = top;
            bubble(g, w, h, item.x - left, tail, em, item.colour);
            shiftContent(item, PAD_X, padY);
            item.box = [left, top, w, h];
        } else {
            var left = item.x - w / 2;
            item.sprite.x = left;
            item.sprite.y = item.y;
            g.beginFill(STRIP_FILL, STRIP_ALPHA);
            g.drawRoundRect(0, 0, w, item.contentHeight, 0.3 * em, 0.3 * em);
            g.endFill();
            shiftContent(item, PAD_X, 0);
            item.box = [left, item.y, w, item.contentHeight];
        }
    }

    // The text fields sit inside the shape's padding; done once per item.
    function shiftContent(item:Item, dx:Float, dy:Float) {
        if (item.shifted)
            return;
        item.shifted = true;
        for (r in item.rows)
            for (t in r.fields) {
                t.x += dx;
                t.y += dy;
            }
    }

    // A rounded box with a tail under it, in one outline: the tail's tip at (tipX, h + tail),
    // its base kept clear of the box's corners.
    static function bubble(g:flash.display.Graphics, w:Float, h:Float, tipX:Float, tail:Float, em:Float, colour:Int) {
        var r = Math.min(CORNER_EM * em, h / 2);
        var half = TAIL_HALF_EM * em;
        var base = Math.max(r + half, Math.min(tipX, w - r - half));
        if (w < 2 * (r + half))
            base = w / 2;
        g.lineStyle(EDGE_PX, readable(colour), 0.9);
        g.beginFill(BUBBLE_FILL, BUBBLE_ALPHA);
        g.moveTo(r, 0);
        g.lineTo(w - r, 0);
        g.curveTo(w, 0, w, r);
        g.lineTo(w, h - r);
        g.curveTo(w, h, w - r, h);
        g.lineTo(base + half, h);
        g.lineTo(tipX, h + tail);
        g.lineTo(base - half, h);
        g.lineTo(r, h);
        g.curveTo(0, h, 0, h - r);
        g.lineTo(0, r);
        g.curveTo(0, 0, r, 0);
        g.endFill();
    }

    // A label colour too dark for the dark bubble is lightened towards white until it reads.
    static function readable(colour:Int):Int {
        var r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
        var light = (0.299 * r + 0.587 * g + 0.114 * b) / 255;
        if (light >= 0.45)
            return colour;
        var t = (0.45 - light) / (1 - light);
        var mix = function(c:Int) return Std.int(c + (255 - c) * t);
        return (mix(r) << 16) | (mix(g) << 8) | mix(b);
    }

    // One run of text, laid out at FONT_PX and scaled: the glyphs keep their advances at every
    // size, which is what the runtime's width estimate assumes.
    function field(s:String, scale:Float, colour:Int):TextField {
        var t = new TextField();
        t.embedFonts = true;
        t.selectable = false;
        t.mouseEnabled = false;
        t.defaultTextFormat = new TextFormat(font.fontName, FONT_PX, colour);
        t.autoSize = TextFieldAutoSize.LEFT;
        t.text = s;
        t.scaleX = scale;
        t.scaleY = scale;
        return t;
    }

    static function fieldWidth(t:TextField, scale:Float):Float {
        return t.textWidth * scale;
    }

    static function clamp(v:Int, lo:Int, hi:Int):Int {
        return v < lo ? lo : v > hi ? hi : v;
    }

    // The page reaches the root functions through ExternalInterface (the movie check drives the
    // movie that way); the `speech_check_` callbacks exist for the check only.
    function exposeToPage() {
        try {
            if (!ExternalInterface.available)
                return;
            ExternalInterface.addCallback("speech_frame", speech_frame);
            ExternalInterface.addCallback("speech_error", speech_error);
            ExternalInterface.addCallback("speech_stage", speech_stage);
            ExternalInterface.addCallback("speech_check_layout", layout);
            ExternalInterface.addCallback("speech_check_measure", measure);
            ExternalInterface.addCallback("speech_check_glyphs", missingGlyphs);
            ExternalInterface.addCallback("speech_check_root", callRoot);
        } catch (e:Dynamic) {}
    }

    // Calls a function on the movie's root the way the game does, by name.
    function callRoot(name:String, args:Array<Dynamic>):Dynamic {
        var root:Dynamic = flash.Lib.current;
        var f:Dynamic = untyped root[name];
        if (f == null)
            return "no root function " + name;
        return Reflect.callMethod(root, f, args);
    }

    // What the last frame drew, in screen pixels.
    function layout():Dynamic {
        var stage = flash.Lib.current.stage;
        return {
            stage: [stage.stageWidth, stage.stageHeight],
            items: [
                for (item in drawn)
                    {
                        kind: item.bubble ? "b" : "s",
                        box: item.box,
                        tip: [item.x, item.y],
                        alpha: item.sprite.alpha,
                        label: item.label,
                        lines: item.lines,
                        rowWidths: [for (r in item.rows) r.width],
                        onScreen: item.sprite.parent == layer && item.sprite.visible
                    }
            ]
        };
    }

    // The width in pixels of `s` drawn on one line at a text size in percent.
    function measure(s:Dynamic, size:Dynamic):Float {
        var scale = Std.parseFloat(Std.string(size)) / 100;
        var t = field(s == null ? "" : Std.string(s), scale, TEXT);
        return t.textWidth * scale;
    }

    // The characters of `s` the font lacks, each once.
    function missingGlyphs(s:Dynamic):String {
        var missing = "";
        var t = s == null ? "" : Std.string(s);
        for (i in 0...t.length) {
            var c = t.charAt(i);
            if (c.charCodeAt(0) < 0x20 || missing.indexOf(c) >= 0)
                continue;
            if (!font.hasGlyphs(c))
                missing += c;
        }
        return missing;
    }
}

private typedef Row = {fields:Array<TextField>, width:Float, top:Float, height:Float};

private class Item {
    public var bubble:Bool;
    public var text:String;
    public var label:String;
    public var size:Int;
    public var colour:Int;
    public var width:Int;
    public var height:Int;
    public var lineCount:Int;
    public var x = 0.0;
    public var y = 0.0;
    public var opacity = 1.0;

    public var sprite:Sprite;
    public var back:Shape;
    public var rows:Array<Row>;
    public var lines:Array<String>;
    public var contentWidth = 0.0;
    public var contentHeight = 0.0;
    public var shifted = false;
    public var box:Array<Float>;

    public function new(bubble:Bool, text:String, label:String, size:Int, colour:Int, width:Int, height:Int,
            lineCount:Int) {
        this.bubble = bubble;
        this.text = text;
        this.label = label;
        this.size = size;
        this.colour = colour;
        this.width = width;
        this.height = height;
        this.lineCount = lineCount;
    }

    public function key():String {
        return (bubble ? "b" : "s") + "\t" + size + "\t" + colour + "\t" + width + "\t" + lineCount + "\t" + text + "\t" + label;
    }
}
