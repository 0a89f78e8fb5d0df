// A user's TypeScript over the installed package: compiled with --strict
// against muntal.d.ts (tsc --noEmit), so that the types say what the module
// does.
import { MuntalError, columns, draw, init, run, version } from "muntal";

async function main(): Promise<void> {
  await init();
  await init({ wasm: new URL("./node_modules/muntal/muntal.wasm", import.meta.url) });
  const text: string = draw("한글", { format: "half", width: 40, align: "center", half: false });
  const again: string = draw(new TextEncoder().encode("한글"), { ink: "#", noOptionLines: true });
  const png: Uint8Array = draw("한글", { format: "png" });
  const ran = run(["--format=half"], "한글");
  const status: number = ran.status;
  const bytes: Uint8Array = ran.output;
  const wide: number = columns(0xd55c);
  const v: string = version();
  try {
    draw("한글", { format: "gif" });
  } catch (e) {
    if (e instanceof MuntalError) console.log(e.status, e.message);
  }
  console.log(text, again, png, status, bytes, wide, v);
}

main();
