import flash.display.DisplayObjectContainer;
import flash.display.Loader;
import flash.display.Shape;
import flash.display.Sprite;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.external.ExternalInterface;
import flash.net.URLRequest;
import flash.text.Font;
import flash.text.TextField;
import flash.text.TextFieldAutoSize;
import flash.text.TextFormat;

// The menu movie: one page of a mod's menu, drawn as a panel at the left of the screen, and the
// images a mod places on the screen. The runtime calls the root functions `mirel_set`,
// `mirel_hide` and `mirel_images`; the movie keeps no state of its own beyond what is drawn.
//
// All coordinates are in the movie's stage units: a 1280 x 720 frame with its origin at the top
// left, which the game scales to the screen (so a unit is one pixel at 720p and three at 4K).
class MenuView extends Sprite {
    public static var instance:MenuView;

    static inline var PANEL_X = 48.0;
    static inline var PANEL_Y = 64.0;
    static inline var PANEL_W = 640.0;
    static inline var PAD = 16.0;
    static inline var GAP = 12.0;
    static inline var HEADER_H = 52.0;
    static inline var SEARCH_H = 44.0;
    static inline var ROW_H = 34.0;
    static inline var MAX_ROWS = 10;
    static inline var SWITCH_W = 40.0;
    static inline var SWITCH_H = 20.0;
    static inline var ARROW_W = 8.0;
    // A value takes at most this share of a row, so a long value still leaves room for the label.
    static inline var VALUE_SHARE = 0.45;

    static inline var PANEL_FILL = 0x0E1116;
    static inline var PANEL_ALPHA = 0.9;
    static inline var PANEL_EDGE = 0x2C3442;
    static inline var ACCENT = 0x4C8DFF;
    static inline var HIGHLIGHT = 0xF2B632;
    static inline var TEXT = 0xF2F4F7;
    static inline var TEXT_DIM = 0xA9B2BF;
    static inline var TEXT_ON_HIGHLIGHT = 0x14171C;
    static inline var VALUE_ON_HIGHLIGHT = 0x3A3F48;
    static inline var FIELD_FILL = 0x1C222C;
    static inline var SWITCH_ON = 0x34C36B;
    static inline var SWITCH_OFF = 0x4A5260;
    static inline var KNOB_OFF = 0xC9CED6;

    static inline var ELLIPSIS = "\u2026";

    var regular:Font;
    var bold:Font;
    var panel:Sprite;
    var imageLayer:Sprite;

    // What the last page drew, in stage units, for the movie check.
    var drawnRows:Array<DrawnRow> = [];
    var panelHeight = 0.0;
    var selectedRow = -1;
    var drawnField:Null<DrawnField> = null;

    static function main() {
        instance = new MenuView();
        flash.Lib.current.addChild(instance);
        instance.exposeToPage();
    }

    public function new() {
        super();
        regular = new MenuFont();
        bold = new MenuFontBold();
        imageLayer = new Sprite();
        addChild(imageLayer);
        panel = new Sprite();
        panel.x = PANEL_X;
        panel.y = PANEL_Y;
        panel.visible = false;
        addChild(panel);
    }

    // Shows one page. `search` is null (or undefined) when the page has no search field;
    // `searchLabel` names a search field, and is empty for a text prompt's field, drawn as a
    // text box;
    // `rows` holds one line per visible row: kind letter ('0' off, '1' on, 'a' button,
    // 's' submenu), TAB, label, TAB, value. `selected` is the row's place in that list or -1.
    // Returns true once the page is drawn, false when drawing failed.
    public function mirel_set(title:Dynamic, search:Dynamic, position:Dynamic, rows:Dynamic,
            selected:Dynamic, help:Dynamic, searchLabel:Dynamic, noMatches:Dynamic):Dynamic {
        try {
            draw(text(title), search == null ? null : text(search), text(position), parseRows(text(rows)),
                selected == null ? -1 : Std.int(selected), text(help), text(searchLabel), text(noMatches));
            panel.visible = true;
            return true;
        } catch (e:Dynamic) {
            flash.Lib.trace("mirel: error in mirel_set: " + e);
            panel.visible = false;
            return false;
        }
    }

    public function mirel_hide():Dynamic {
        panel.visible = false;
        return true;
    }

    // Places images: one line per image, TAB-separated name, x, y, width, height (stage units).
    // The name goes to the game's image loader as "img://<name>"; until an image has loaded, or
    // when it can't be, its frame and name are drawn in its place. An empty text removes all.
    public function mirel_images(list:Dynamic):Dynamic {
        try {
            clear(imageLayer);
            for (line in text(list).split("\n")) {
                var f = line.split("\t");
                if (f.length < 5)
                    continue;
                var x = Std.parseFloat(f[1]), y = Std.parseFloat(f[2]);
                var w = Std.parseFloat(f[3]), h = Std.parseFloat(f[4]);
                if (Math.isNaN(x) || Math.isNaN(y) || Math.isNaN(w) || Math.isNaN(h) || w <= 0 || h <= 0)
                    continue;
                imageLayer.addChild(image(f[0], x, y, w, h));
            }
            return true;
        } catch (e:Dynamic) {
            flash.Lib.trace("mirel: error in mirel_images: " + e);
            return false;
        }
    }

    // The page also reaches the root functions through ExternalInterface (the movie check drives
    // the movie that way); the `mirel_check_` callbacks exist for the check only.
    function exposeToPage() {
        try {
            if (!ExternalInterface.available)
                return;
            ExternalInterface.addCallback("mirel_set", mirel_set);
            ExternalInterface.addCallback("mirel_hide", mirel_hide);
            ExternalInterface.addCallback("mirel_images", mirel_images);
            ExternalInterface.addCallback("mirel_check_glyphs", missingGlyphs);
            ExternalInterface.addCallback("mirel_check_layout", layout);
            ExternalInterface.addCallback("mirel_check_root", callRoot);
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

    // The characters of `s` that either weight lacks, each once.
    function missingGlyphs(s:Dynamic):String {
        var missing = "";
        var t = text(s);
        for (i in 0...t.length) {
            var c = t.charAt(i);
            if (c.charCodeAt(0) < 0x20 || missing.indexOf(c) >= 0)
                continue;
            if (!regular.hasGlyphs(c) || !bold.hasGlyphs(c))
                missing += c;
        }
        return missing;
    }

    // The last page as drawn: the panel, each row with its texts and their extent, the images.
    function layout():Dynamic {
        return {
            visible: panel.visible,
            panel: [PANEL_X, PANEL_Y, PANEL_W, panelHeight],
            rowHeight: ROW_H,
            selected: selectedRow,
            field: drawnField,
            rows: drawnRows,
            images: imageLayer.numChildren
        };
    }

    function draw(title:String, search:Null<String>, position:String, rows:Array<Row>, selected:Int, help:String,
            searchLabel:String, noMatches:String) {
        clear(panel);
        drawnRows = [];
        selectedRow = selected >= 0 && selected < rows.length ? selected : -1;
        var back = new Shape();
        panel.addChild(back);
        var inner = PANEL_W - 2 * PAD;

        var pos = label(position, regular, 16, TEXT_DIM);
        pos.x = PANEL_W - PAD - pos.width;
        pos.y = (HEADER_H - pos.height) / 2 + 2;
        var head = label(title, bold, 20, TEXT);
        fit(head, title, inner - pos.width - GAP);
        head.x = PAD;
        head.y = (HEADER_H - head.height) / 2 + 2;
        panel.addChild(head);
        panel.addChild(pos);
        var y = HEADER_H;

        drawnField = null;
        if (search != null) {
            // A search field is named by its label; a prompt's field (no label) is a text box,
            // outlined in the accent colour, its text from the left edge.
            var textBox = searchLabel == "";
            var field = new Shape();
            if (textBox)
                field.graphics.lineStyle(2, ACCENT);
            field.graphics.beginFill(FIELD_FILL);
            field.graphics.drawRoundRect(PAD, y + 4, inner, SEARCH_H - 12, 8, 8);
            field.graphics.endFill();
            panel.addChild(field);
            var left = PAD + 10;
            if (!textBox) {
                var name = label(searchLabel, regular, 16, TEXT_DIM);
                fit(name, searchLabel, inner * 0.4);
                name.x = left;
                name.y = y + 4 + (SEARCH_H - 12 - name.height) / 2;
                panel.addChild(name);
                left = name.x + name.width + 8;
            }
            var typed = label(search + "|", regular, 18, TEXT);
            var room = inner - (left - PAD) - 10;
            if (typed.width > room)
                keepEnd(typed, search + "|", room);
            typed.x = left;
            typed.y = y + 4 + (SEARCH_H - 12 - typed.height) / 2;
            panel.addChild(typed);
            drawnField = {top: PANEL_Y + y + 4, height: SEARCH_H - 12, textBox: textBox, labelShown: !textBox,
                textLeft: PANEL_X + typed.x, text: typed.text};
            y += SEARCH_H;
        }

        if (rows.length == 0 && search != null) {
            var none = label(noMatches, regular, 18, TEXT_DIM);
            fit(none, noMatches, inner);
            none.x = PAD;
            none.y = y + (ROW_H - none.height) / 2;
            panel.addChild(none);
            y += ROW_H;
        }
        for (i in 0...rows.length) {
            drawnRows.push(drawRow(rows[i], y, i == selectedRow));
            y += ROW_H;
        }

        if (help != "") {
            var rule = new Shape();
            rule.graphics.beginFill(PANEL_EDGE);
            rule.graphics.drawRect(PAD, y + 8, inner, 1);
            rule.graphics.endFill();
            panel.addChild(rule);
            var notes = label(help, regular, 15, TEXT_DIM);
            notes.autoSize = TextFieldAutoSize.LEFT;
            notes.multiline = true;
            notes.wordWrap = true;
            notes.width = inner;
            notes.text = help;
            notes.x = PAD;
            notes.y = y + 16;
            panel.addChild(notes);
            y += 16 + notes.height;
        }
        panelHeight = y + PAD / 2;

        var g = back.graphics;
        g.lineStyle(1, PANEL_EDGE);
        g.beginFill(PANEL_FILL, PANEL_ALPHA);
        g.drawRoundRect(0, 0, PANEL_W, panelHeight, 12, 12);
        g.endFill();
        g.lineStyle();
        g.beginFill(ACCENT);
        g.drawRect(6, HEADER_H - 2, PANEL_W - 12, 2);
        g.endFill();
    }

    function drawRow(row:Row, y:Float, selected:Bool):DrawnRow {
        if (selected) {
            var band = new Shape();
            band.graphics.beginFill(HIGHLIGHT);
            band.graphics.drawRoundRect(6, y + 2, PANEL_W - 12, ROW_H - 4, 8, 8);
            band.graphics.endFill();
            panel.addChild(band);
        }
        var color = selected ? TEXT_ON_HIGHLIGHT : TEXT;
        var right = PANEL_W - PAD;
        var mid = y + ROW_H / 2;
        switch (row.kind) {
            case "0", "1":
                panel.addChild(toggle(right - SWITCH_W, mid, row.kind == "1"));
                right -= SWITCH_W + GAP;
            case "s":
                panel.addChild(arrow(right - ARROW_W, mid, color));
                right -= ARROW_W + GAP;
            default:
        }
        var shown = {top: PANEL_Y + y, label: "", labelRight: 0.0, value: "", valueLeft: PANEL_X + right};
        if (row.value != "") {
            var value = label(row.value, regular, 16, selected ? VALUE_ON_HIGHLIGHT : TEXT_DIM);
            fit(value, row.value, (PANEL_W - 2 * PAD) * VALUE_SHARE);
            value.x = right - value.width;
            value.y = mid - value.height / 2;
            panel.addChild(value);
            right = value.x - GAP;
            shown.value = value.text;
            shown.valueLeft = PANEL_X + value.x;
        }
        var name = label(row.label, selected ? bold : regular, 18, color);
        fit(name, row.label, right - PAD);
        name.x = PAD;
        name.y = mid - name.height / 2;
        panel.addChild(name);
        shown.label = name.text;
        shown.labelRight = PANEL_X + name.x + name.width;
        return shown;
    }

    function toggle(x:Float, mid:Float, on:Bool):Shape {
        var s = new Shape();
        var g = s.graphics;
        g.beginFill(on ? SWITCH_ON : SWITCH_OFF);
        g.drawRoundRect(x, mid - SWITCH_H / 2, SWITCH_W, SWITCH_H, SWITCH_H, SWITCH_H);
        g.endFill();
        g.beginFill(on ? 0xFFFFFF : KNOB_OFF);
        g.drawCircle(on ? x + SWITCH_W - SWITCH_H / 2 : x + SWITCH_H / 2, mid, SWITCH_H / 2 - 3);
        g.endFill();
        return s;
    }

    function arrow(x:Float, mid:Float, color:Int):Shape {
        var s = new Shape();
        var g = s.graphics;
        g.lineStyle(2.5, color);
        g.moveTo(x, mid - 6);
        g.lineTo(x + ARROW_W, mid);
        g.lineTo(x, mid + 6);
        return s;
    }

    function image(name:String, x:Float, y:Float, w:Float, h:Float):Sprite {
        var holder = new Sprite();
        holder.x = x;
        holder.y = y;
        var frame = new Sprite();
        frame.graphics.lineStyle(1, TEXT, 0.8);
        frame.graphics.beginFill(PANEL_FILL, 0.5);
        frame.graphics.drawRect(0, 0, w, h);
        frame.graphics.endFill();
        var caption = label(name, regular, 14, TEXT);
        fit(caption, name, w - 8);
        caption.x = 4;
        caption.y = 4;
        frame.addChild(caption);
        holder.addChild(frame);
        var loader = new Loader();
        loader.contentLoaderInfo.addEventListener(Event.COMPLETE, function(_) {
            loader.width = w;
            loader.height = h;
            frame.visible = false;
        });
        // A missing image keeps its frame; the error must not surface as an unhandled event.
        loader.contentLoaderInfo.addEventListener(IOErrorEvent.IO_ERROR, function(_) {});
        holder.addChild(loader);
        try {
            loader.load(new URLRequest("img://" + name));
        } catch (e:Dynamic) {}
        return holder;
    }

    static function label(s:String, font:Font, size:Float, color:Int):TextField {
        var t = new TextField();
        t.embedFonts = true;
        t.selectable = false;
        t.mouseEnabled = false;
        t.defaultTextFormat = new TextFormat(font.fontName, size, color, Std.isOfType(font, MenuFontBold));
        t.autoSize = TextFieldAutoSize.LEFT;
        t.text = s;
        return t;
    }

    // Cuts `s` at the end with an ellipsis until the field is at most `width` wide.
    static function fit(t:TextField, s:String, width:Float) {
        t.text = s;
        if (t.width <= width)
            return;
        var lo = 0, hi = s.length;
        while (lo < hi) {
            var mid = (lo + hi + 1) >> 1;
            t.text = StringTools.rtrim(s.substr(0, mid)) + ELLIPSIS;
            if (t.width <= width)
                lo = mid;
            else
                hi = mid - 1;
        }
        t.text = StringTools.rtrim(s.substr(0, lo)) + ELLIPSIS;
    }

    // The search field shows the end of a long text: that is where the typing happens.
    static function keepEnd(t:TextField, s:String, width:Float) {
        var lo = 0, hi = s.length;
        while (lo < hi) {
            var mid = (lo + hi) >> 1;
            t.text = ELLIPSIS + s.substr(mid);
            if (t.width <= width)
                hi = mid;
            else
                lo = mid + 1;
        }
        t.text = ELLIPSIS + s.substr(lo);
    }

    static function parseRows(s:String):Array<Row> {
        var rows = [];
        for (line in s.split("\n")) {
            if (line == "" || rows.length == MAX_ROWS)
                continue;
            var f = line.split("\t");
            rows.push({kind: f[0], label: f.length > 1 ? f[1] : "", value: f.length > 2 ? f.slice(2).join(" ") : ""});
        }
        return rows;
    }

    static function text(v:Dynamic):String {
        return v == null ? "" : Std.string(v);
    }

    static function clear(c:DisplayObjectContainer) {
        while (c.numChildren > 0)
            c.removeChildAt(0);
    }
}

typedef Row = {kind:String, label:String, value:String};
typedef DrawnRow = {top:Float, label:String, labelRight:Float, value:String, valueLeft:Float};
typedef DrawnField = {top:Float, height:Float, textBox:Bool, labelShown:Bool, textLeft:Float, text:String};
