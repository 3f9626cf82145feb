import haxe.macro.Context;
import haxe.macro.Expr;

// The root of a compiled movie is the runtime's boot clip, a sealed class: functions cannot be
// attached to it at run time. This build macro, applied to that class, adds a forwarder for
// each named method of the document class (which keeps its instance in a static `instance`),
// so the game reaches them as "root.<name>". Each name carries its argument count
// ("mirel_set/8"): the document class is not typed yet while the boot class is built, and a
// wrong count fails the compile at the forwarder's call.
class RootFunctions {
    public static macro function forward(documentClass:String, functions:Array<String>):Array<Field> {
        var fields = Context.getBuildFields();
        var pos = Context.currentPos();
        var instance = documentClass.split(".").concat(["instance"]);
        for (spec in functions) {
            var parts = spec.split("/");
            var name = parts[0];
            var arity = parts.length == 2 ? Std.parseInt(parts[1]) : null;
            if (arity == null)
                Context.fatalError('root function "$spec" needs its argument count, as name/count', pos);
            var args = [for (i in 0...arity) macro $i{"a" + i}];
            var body = macro return $p{instance}.$name($a{args});
            fields.push({
                name: name,
                access: [APublic],
                kind: FFun({
                    args: [for (i in 0...arity) {name: "a" + i, type: macro :Dynamic, opt: true}],
                    ret: macro :Dynamic,
                    expr: body
                }),
                pos: pos
            });
        }
        return fields;
    }
}
