// Every page against reads with numbers too large, below zero, not whole, times beyond any date.
import { useDesk } from "./harness";
import { sweepVariants } from "./sweep";

const desk = await useDesk();

describe("every page against hostile replies", () => {
  sweepVariants(desk, ["hugeNumbers", "negativeNumbers", "farFuture", "fractionNumbers"]);
});
